-- Empty credits database. Text columns hold Windows-1251 bytes; dates are 23-character texts
-- "yyyy-mm-dd hh:nn:ss.zzz"; money columns are declared CURRENCY. The values marked "kept by the
-- database" are maintained by the triggers below, each adjusting a count or sum by the difference
-- of the one row that changed, so every trigger costs a key lookup, never a recount.

CREATE TABLE TarnwickVersion (
  DBType INTEGER,
  MajorVersion INTEGER,
  MinorVersion INTEGER,
  ReleaseVersion INTEGER,
  BuildVersion INTEGER
);
INSERT INTO TarnwickVersion (DBType, MajorVersion, MinorVersion, ReleaseVersion, BuildVersion) VALUES (2, 0, 0, 0, 3);

CREATE TABLE Debtors (
  DebtorID INTEGER PRIMARY KEY,
  Name TEXT,
  Surname TEXT,
  PatronymicName TEXT,
  Telephone TEXT,
  PostCode TEXT,
  Region TEXT,
  District TEXT,
  City TEXT,
  Street TEXT,
  Building TEXT,
  Flat TEXT,
  PassportSeries TEXT,
  PassportNumber TEXT,
  PassportInfo TEXT,
  DelayCount INTEGER DEFAULT 0,        -- kept by the database
  ActiveDelayCount INTEGER DEFAULT 0   -- kept by the database
);
-- Covers the debtors list, so listing and filtering it never reads the table.
CREATE INDEX DebtorsByName ON Debtors (Surname, Name, PatronymicName, DelayCount, ActiveDelayCount);

CREATE TABLE Credits (
  CreditID INTEGER PRIMARY KEY,
  DebtorID INTEGER,
  ContractNumber TEXT,
  ContractDate DATETIME,
  PaymentDay INTEGER,
  CreditSize CURRENCY,
  FullMustBePaymentSum CURRENCY,
  CreditPeriod INTEGER,
  YearPercent INTEGER,
  PaymentsSum CURRENCY DEFAULT 0,      -- kept by the database
  DelayCount INTEGER DEFAULT 0,        -- kept by the database
  ActiveDelayCount INTEGER DEFAULT 0   -- kept by the database
);
CREATE INDEX CreditsByDebtor ON Credits (DebtorID);
CREATE INDEX CreditsByContractDate ON Credits (ContractDate);

CREATE TABLE PaymentSchedule (
  ScheduleID INTEGER PRIMARY KEY,
  CreditID INTEGER,
  PaymentDate DATETIME,
  Balance CURRENCY,
  MustBePaymentSum CURRENCY,
  PayingOff CURRENCY,
  CreditPercents CURRENCY,
  Annua CURRENCY,
  WasDelay BOOLEAN DEFAULT 0,
  ActiveDelay BOOLEAN DEFAULT 0
);
-- A credit's rows by due date. No index holds the delay marks: a day's indexing changes thousands
-- of marks on rows scattered over the whole table, and each index holding them would cost every
-- such change another page written.
CREATE INDEX ScheduleByCredit ON PaymentSchedule (CreditID, PaymentDate);
-- Rows by due date with what the reports read of them: the month forecast sums Annua, and the
-- rows due on a date or in the month of the delay report come from here without touching the table.
CREATE INDEX ScheduleByDate ON PaymentSchedule (PaymentDate, Annua, CreditID, MustBePaymentSum, PayingOff, CreditPercents);

CREATE TABLE PaymentHistory (
  PaymentID INTEGER PRIMARY KEY,
  CreditID INTEGER,
  PaymentDate DATETIME,
  PaymentSum CURRENCY,
  AheadSum CURRENCY,
  OrderNumber INTEGER                  -- kept by the database
);
CREATE INDEX PaymentsByCredit ON PaymentHistory (CreditID, PaymentDate);
-- Covers the month's received sums and what the list of a day's payments reads of a payment, which
-- then never read the table.
CREATE INDEX PaymentsByDate ON PaymentHistory (PaymentDate, PaymentSum, AheadSum, CreditID);
CREATE INDEX PaymentsByOrderNumber ON PaymentHistory (OrderNumber);

CREATE TABLE CompanyInfo (
  CompanyName TEXT,
  BossName TEXT
);

CREATE TABLE DataBaseState (
  LastSchedulesDelayUpdate DATETIME
);

-- Credits whose rows delay indexing must look at again on its next run, because something its rule
-- reads has changed since the last one: a row's due date or sum, new rows, or what the credit has
-- received. Rows nobody changed can only change state by falling due, and those the run finds by
-- due date; so a day's run costs what changed that day, not the whole schedule table.
-- CreditID 0 (no credit has it) asks for all rows: a file written while nobody kept this list.
CREATE TABLE DelayRecheck (
  CreditID INTEGER PRIMARY KEY
);

-- Credits.PaymentsSum = sum of PaymentSum of the credit's payments (AheadSum excluded).
-- Rounded to four decimals so repeated additions do not drift away from the exact sum.
CREATE TRIGGER PaymentInserted AFTER INSERT ON PaymentHistory
BEGIN
  UPDATE Credits SET PaymentsSum = round(IfNull(PaymentsSum, 0) + IfNull(NEW.PaymentSum, 0), 4)
   WHERE CreditID = NEW.CreditID;
  -- One receipt order number per payment, from the numbering index: a lookup, not a scan.
  UPDATE PaymentHistory SET OrderNumber = IfNull((SELECT Max(OrderNumber) FROM PaymentHistory), 0) + 1
   WHERE PaymentID = NEW.PaymentID AND OrderNumber IS NULL;
END;

CREATE TRIGGER PaymentDeleted AFTER DELETE ON PaymentHistory
BEGIN
  UPDATE Credits SET PaymentsSum = round(IfNull(PaymentsSum, 0) - IfNull(OLD.PaymentSum, 0), 4)
   WHERE CreditID = OLD.CreditID;
END;

CREATE TRIGGER PaymentChanged AFTER UPDATE OF PaymentSum, CreditID ON PaymentHistory
  WHEN IfNull(OLD.PaymentSum, 0) <> IfNull(NEW.PaymentSum, 0) OR OLD.CreditID IS NOT NEW.CreditID
BEGIN
  UPDATE Credits SET PaymentsSum = round(IfNull(PaymentsSum, 0) - IfNull(OLD.PaymentSum, 0), 4)
   WHERE CreditID = OLD.CreditID;
  UPDATE Credits SET PaymentsSum = round(IfNull(PaymentsSum, 0) + IfNull(NEW.PaymentSum, 0), 4)
   WHERE CreditID = NEW.CreditID;
END;

-- Credits.DelayCount / ActiveDelayCount = schedule rows of the credit with the flag set.
-- A flag counts when it is non-zero; no value counts as 0.
CREATE TRIGGER ScheduleRowInserted AFTER INSERT ON PaymentSchedule
  WHEN IfNull(NEW.WasDelay, 0) <> 0 OR IfNull(NEW.ActiveDelay, 0) <> 0
BEGIN
  UPDATE Credits SET
    DelayCount = IfNull(DelayCount, 0) + (IfNull(NEW.WasDelay, 0) <> 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + (IfNull(NEW.ActiveDelay, 0) <> 0)
   WHERE CreditID = NEW.CreditID;
END;

CREATE TRIGGER ScheduleRowDeleted AFTER DELETE ON PaymentSchedule
  WHEN IfNull(OLD.WasDelay, 0) <> 0 OR IfNull(OLD.ActiveDelay, 0) <> 0
BEGIN
  UPDATE Credits SET
    DelayCount = IfNull(DelayCount, 0) - (IfNull(OLD.WasDelay, 0) <> 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) - (IfNull(OLD.ActiveDelay, 0) <> 0)
   WHERE CreditID = OLD.CreditID;
END;

-- Fires only when a flag really changes, so re-marking an already marked row costs nothing extra.
CREATE TRIGGER ScheduleFlagsChanged AFTER UPDATE OF WasDelay, ActiveDelay ON PaymentSchedule
  WHEN (IfNull(OLD.WasDelay, 0) <> 0) <> (IfNull(NEW.WasDelay, 0) <> 0)
    OR (IfNull(OLD.ActiveDelay, 0) <> 0) <> (IfNull(NEW.ActiveDelay, 0) <> 0)
BEGIN
  UPDATE Credits SET
    DelayCount = IfNull(DelayCount, 0) + (IfNull(NEW.WasDelay, 0) <> 0) - (IfNull(OLD.WasDelay, 0) <> 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + (IfNull(NEW.ActiveDelay, 0) <> 0) - (IfNull(OLD.ActiveDelay, 0) <> 0)
   WHERE CreditID = NEW.CreditID;
END;

CREATE TRIGGER ScheduleRowMoved AFTER UPDATE OF CreditID ON PaymentSchedule
  WHEN OLD.CreditID IS NOT NEW.CreditID
BEGIN
  UPDATE Credits SET
    DelayCount = IfNull(DelayCount, 0) - (IfNull(OLD.WasDelay, 0) <> 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) - (IfNull(OLD.ActiveDelay, 0) <> 0)
   WHERE CreditID = OLD.CreditID;
  UPDATE Credits SET
    DelayCount = IfNull(DelayCount, 0) + (IfNull(NEW.WasDelay, 0) <> 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + (IfNull(NEW.ActiveDelay, 0) <> 0)
   WHERE CreditID = NEW.CreditID;
END;

-- Debtors.DelayCount / ActiveDelayCount = sums over the borrower's credits, passed on by difference.
CREATE TRIGGER CreditInserted AFTER INSERT ON Credits
  WHEN IfNull(NEW.DelayCount, 0) <> 0 OR IfNull(NEW.ActiveDelayCount, 0) <> 0
BEGIN
  UPDATE Debtors SET
    DelayCount = IfNull(DelayCount, 0) + IfNull(NEW.DelayCount, 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + IfNull(NEW.ActiveDelayCount, 0)
   WHERE DebtorID = NEW.DebtorID;
END;

CREATE TRIGGER CreditDeleted AFTER DELETE ON Credits
  WHEN IfNull(OLD.DelayCount, 0) <> 0 OR IfNull(OLD.ActiveDelayCount, 0) <> 0
BEGIN
  UPDATE Debtors SET
    DelayCount = IfNull(DelayCount, 0) - IfNull(OLD.DelayCount, 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) - IfNull(OLD.ActiveDelayCount, 0)
   WHERE DebtorID = OLD.DebtorID;
END;

-- The common case, a credit's counts changed by indexing or a payment: one write of its borrower.
CREATE TRIGGER CreditCountsChanged AFTER UPDATE OF DelayCount, ActiveDelayCount ON Credits
  WHEN OLD.DebtorID IS NEW.DebtorID
    AND (IfNull(OLD.DelayCount, 0) <> IfNull(NEW.DelayCount, 0)
      OR IfNull(OLD.ActiveDelayCount, 0) <> IfNull(NEW.ActiveDelayCount, 0))
BEGIN
  UPDATE Debtors SET
    DelayCount = IfNull(DelayCount, 0) + IfNull(NEW.DelayCount, 0) - IfNull(OLD.DelayCount, 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + IfNull(NEW.ActiveDelayCount, 0) - IfNull(OLD.ActiveDelayCount, 0)
   WHERE DebtorID = NEW.DebtorID;
END;

CREATE TRIGGER CreditMoved AFTER UPDATE OF DelayCount, ActiveDelayCount, DebtorID ON Credits
  WHEN OLD.DebtorID IS NOT NEW.DebtorID
BEGIN
  UPDATE Debtors SET
    DelayCount = IfNull(DelayCount, 0) - IfNull(OLD.DelayCount, 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) - IfNull(OLD.ActiveDelayCount, 0)
   WHERE DebtorID = OLD.DebtorID;
  UPDATE Debtors SET
    DelayCount = IfNull(DelayCount, 0) + IfNull(NEW.DelayCount, 0),
    ActiveDelayCount = IfNull(ActiveDelayCount, 0) + IfNull(NEW.ActiveDelayCount, 0)
   WHERE DebtorID = NEW.DebtorID;
END;

-- What delay indexing reads changed: the credit goes on its list for the next run.
CREATE TRIGGER RecheckScheduleRowInserted AFTER INSERT ON PaymentSchedule
BEGIN
  INSERT INTO DelayRecheck (CreditID) VALUES (NEW.CreditID) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER RecheckScheduleRowChanged AFTER UPDATE OF PaymentDate, MustBePaymentSum, CreditID ON PaymentSchedule
  WHEN OLD.PaymentDate IS NOT NEW.PaymentDate OR OLD.MustBePaymentSum IS NOT NEW.MustBePaymentSum
    OR OLD.CreditID IS NOT NEW.CreditID
BEGIN
  INSERT INTO DelayRecheck (CreditID) VALUES (NEW.CreditID) ON CONFLICT DO NOTHING;
END;

CREATE TRIGGER RecheckPaymentsSumChanged AFTER UPDATE OF PaymentsSum ON Credits
  WHEN OLD.PaymentsSum IS NOT NEW.PaymentsSum
BEGIN
  INSERT INTO DelayRecheck (CreditID) VALUES (NEW.CreditID) ON CONFLICT DO NOTHING;
END;
