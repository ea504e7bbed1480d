#!/bin/bash
# Bad input and faults made on purpose against the database tool, on a demo office, as a user
# would make them. Each attack must end in a Russian message, an exit status that tells the truth
# and a file that is unchanged or sound. Usage: attacks.sh QUORVAN_DB; the server attacks use the
# test server named by QUORVAN_TEST_PG (set by the test run).
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# attack NAME STATUS COMMAND...: runs the command (at most a minute), then checks its exit status
# and that it said something in Russian.
attack() {
  local name=$1 want=$2
  shift 2
  timeout 60 "$@" >"$work/out" 2>"$work/err"
  local got=$?
  echo "== $name: exit $got"
  cat "$work/out" "$work/err" | head -n 5
  [ "$got" = "$want" ] || fail "$name: exit status $got, expected $want"
  # Cyrillic letters in UTF-8 start with one of these two bytes, whatever the locale.
  LC_ALL=C grep -q $'[\xd0\xd1]' "$work/out" "$work/err" || fail "$name: no Russian message"
}

# said TEXT NAME: the last attack's output holds TEXT.
said() {
  grep -qF -- "$1" "$work/out" "$work/err" || fail "$2: the message lacks «$1»"
}

sound() {
  "$tool" check "$1" >/dev/null 2>&1 || fail "$2: $1 does not check clean"
}

digest() {
  sha256sum "$1" | cut -d' ' -f1
}

office=$work/office.qdb
"$tool" demo "$office" --debtors 200 --today 2026-06-01 >/dev/null || { echo "no demo office" >&2; exit 1; }
copy=$("$tool" backup "$office" "$work/copies") || { echo "no backup" >&2; exit 1; }
before=$(digest "$office")

# 1. A report written over the database, or over a copy of one under another name. On a copy of
# the office of its own, so that a lost file does not spoil the attacks after it.
cp "$office" "$work/r.qdb"
attack "report over the database" 2 "$tool" report "$work/r.qdb" Statistics --pdf "$work/r.qdb"
said "это файл базы данных" "report over the database"
cmp -s "$office" "$work/r.qdb" || fail "report over the database: it was changed"
cp "$office" "$work/other.qdb"
attack "report over another database" 2 "$tool" report "$office" Statistics --pdf "$work/other.qdb"
said "файл базы данных" "report over another database"
cmp -s "$office" "$work/other.qdb" || fail "report over another database: it was changed"

# 7. A device, and a disk that fills up half-way through the file.
attack "report into /dev/full" 2 "$tool" report "$office" Statistics --pdf /dev/full
said "не обычный файл" "report into /dev/full"
attack "report onto a full disk" 1 bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" report "$1" Statistics --pdf "$2"' \
  "$tool" "$office" "$work/full.pdf"
said "Не удалось записать файл" "report onto a full disk"
[ ! -e "$work/full.pdf" ] || fail "report onto a full disk: half a file is left"

# 5. A clock far ahead would mark rows not due yet as delayed for good.
attack "payment with --now far ahead" 2 "$tool" pay "$office" --credit 1 --amount 10 --now "9999-12-31 23:59"
said "больше чем на сутки позже текущего времени" "payment with --now far ahead"

# 14. Wrong numbers are named as wrong, not as missing.
attack "payment for credit -1" 2 "$tool" pay "$office" --credit -1 --amount 10
said "Неверное значение параметра --credit: «-1»" "payment for credit -1"
attack "reversal of payment -1" 2 "$tool" reverse "$office" --payment -1 --reason "ошибка"
said "Неверное значение параметра --payment: «-1»" "reversal of payment -1"

[ "$(digest "$office")" = "$before" ] || fail "the office was changed by a refused command"

# 4. The delay indexing after a payment fails: the payment is stored and said to be.
cp "$office" "$work/pay.qdb"
sqlite3 "$work/pay.qdb" "CREATE TRIGGER RefuseUpdate BEFORE UPDATE ON DataBaseState BEGIN SELECT RAISE(ABORT, 'refused'); END;
  CREATE TRIGGER RefuseInsert BEFORE INSERT ON DataBaseState BEGIN SELECT RAISE(ABORT, 'refused'); END;"
credit=$(sqlite3 "$work/pay.qdb" "SELECT CreditID FROM Credits WHERE FullMustBePaymentSum - PaymentsSum > 1000 ORDER BY CreditID LIMIT 1")
attack "payment whose indexing fails" 3 "$tool" pay "$work/pay.qdb" --credit "$credit" --amount 10 --ahead keep \
  --now "2026-06-02 10:00"
said "сохранён, вносить его повторно не нужно" "payment whose indexing fails"
payment=$(cut -d' ' -f1 "$work/out")
[ "$(sqlite3 "$work/pay.qdb" "SELECT Count(*) FROM PaymentHistory WHERE PaymentID = '$payment'")" = 1 ] \
  || fail "payment whose indexing fails: payment «$payment» is not stored"
sqlite3 "$work/pay.qdb" "DROP TRIGGER RefuseUpdate; DROP TRIGGER RefuseInsert;"
sound "$work/pay.qdb" "payment whose indexing fails"

# 6. A named pipe as the target of a restore.
mkfifo "$work/fifo.qdb"
attack "restore over a pipe" 1 "$tool" restore "$copy" "$work/fifo.qdb"
said "не обычный файл" "restore over a pipe"
[ -p "$work/fifo.qdb" ] || fail "restore over a pipe: the pipe is gone"

# 2. A file in WAL mode with a log a crash left beside it.
cp "$office" "$work/wal.qdb"
sqlite3 "$work/wal.qdb" >/dev/null <<SQL
PRAGMA journal_mode = WAL;
PRAGMA wal_autocheckpoint = 0;
DELETE FROM PaymentHistory WHERE PaymentID IN (SELECT PaymentID FROM PaymentHistory LIMIT 300);
.shell cp "$work/wal.qdb" "$work/crashed.qdb" && cp "$work/wal.qdb-wal" "$work/crashed.qdb-wal"
SQL
[ -s "$work/crashed.qdb-wal" ] || fail "restore over a left-over log: no log was left to test with"
attack "restore over a left-over log" 0 "$tool" restore "$copy" "$work/crashed.qdb"
sound "$work/crashed.qdb" "restore over a left-over log"
[ ! -e "$work/crashed.qdb-wal" ] || fail "restore over a left-over log: the old log lies beside the new file"

# 11. A restore that runs out of disk.
before=$(digest "$office")
attack "restore onto a full disk" 1 bash -c 'trap "" XFSZ; ulimit -f 64; exec "$0" restore "$1" "$2"' \
  "$tool" "$copy" "$office"
said "свободно" "restore onto a full disk"
[ "$(digest "$office")" = "$before" ] || fail "restore onto a full disk: the office was changed"

# 13. A backup after one that was killed two days ago.
mkdir -p "$work/Backups13"
stale=$work/Backups13/office_2026-01-01_10-00-00.qdb.part
head -c 200000 /dev/zero >"$stale"
touch -d '2 days ago' "$stale"
# The backup prints only the new copy's path, for scripts.
"$tool" backup "$office" "$work/Backups13" >/dev/null || fail "backup after a killed one: it failed"
[ ! -e "$stale" ] || fail "backup after a killed one: the stale part is still there"

# 8. A file name that looks like a message pattern.
cp "$office" "$work/bad%2name.qdb"
sqlite3 "$work/bad%2name.qdb" "UPDATE Credits SET PaymentsSum = PaymentsSum + 1 WHERE CreditID = (SELECT Min(CreditID) FROM Credits)"
attack "check of bad%2name.qdb" 1 "$tool" check "$work/bad%2name.qdb"
said "bad%2name.qdb: найдены ошибки (" "check of bad%2name.qdb"

# 10. A path longer than the system takes.
long=$work
while [ ${#long} -lt 5000 ]; do long=$long/папка_с_длинным_именем; done
attack "check of a 5000-character path" 1 "$tool" check "$long/office.qdb"
said "Путь к файлу слишком длинный" "check of a 5000-character path"
# A whole path of 507 bytes, no name in it too long: the system takes it, the engine does not.
deep=$work
while [ $(printf '%s' "$deep" | wc -c) -lt 480 ]; do deep=$deep/папка; done
deep=$deep/$(head -c $((507 - 11 - 1 - $(printf '%s' "$deep" | wc -c))) /dev/zero | tr '\0' f)
mkdir -p "$deep" && cp "$office" "$deep/office.qdb"
[ "$(printf '%s' "$deep/office.qdb" | wc -c)" = 507 ] || fail "check of a 507-byte path: the path is not 507 bytes"
attack "check of a 507-byte path" 1 "$tool" check "$deep/office.qdb"
said "Путь к файлу слишком длинный (507 байт" "check of a 507-byte path"

# 12. A template whose picture lies outside its folder: the report is made and the picture's
# absence is told.
mkdir -p "$work/bin"
cp "$tool" "$work/bin/"
cp -r "$(dirname "$tool")/Reports" "$work/bin/"
for extra in fonts libpadeg.so; do
  [ -e "$(dirname "$tool")/$extra" ] && cp -r "$(dirname "$tool")/$extra" "$work/bin/"
done
sed -i '0,/<\/band>/s//<image x="0" y="0" width="10" height="10" file="..\/logo.png"\/><\/band>/' \
  "$work/bin/Reports/Statistics.frf"
attack "report with a picture outside the template's folder" 0 "$work/bin/$(basename "$tool")" report "$office" \
  Statistics --pdf "$work/stats.pdf"
said "Предупреждение: Рисунок «../logo.png» указан путём вне папки шаблона" "report with a picture outside the folder"

# A file of a later build (its version row raised, the parts compared as numbers, not as digits run
# together): restored, checked or paid into, it is refused with both versions named and left as it is.
for later in "9, 0, 0, 0" "0, 0, 0, 99"; do
  cp "$office" "$work/later.qdb"
  sqlite3 "$work/later.qdb" "UPDATE TarnwickVersion SET MajorVersion = ${later%%,*}, BuildVersion = ${later##*, }"
  held=$(digest "$work/later.qdb")
  cp "$office" "$work/target-later.qdb"
  attack "restore of a later build's copy ($later)" 1 "$tool" restore "$work/later.qdb" "$work/target-later.qdb"
  said "более поздней сборкой" "restore of a later build's copy"
  cmp -s "$office" "$work/target-later.qdb" || fail "restore of a later build's copy: the target was replaced"
  attack "check of a later build's file ($later)" 1 "$tool" check "$work/later.qdb"
  said "более поздней сборкой" "check of a later build's file"
  attack "payment into a later build's file ($later)" 1 "$tool" pay "$work/later.qdb" --credit 1 --amount 10 \
    --ahead keep
  said "более поздней сборкой" "payment into a later build's file"
  [ "$(digest "$work/later.qdb")" = "$held" ] || fail "a later build's file was changed"
done

# 15–17. The sign-in lock, on the file and (below) on the server: guesses started together, a
# workstation in another time zone, and a login that does not exist.
wrong_answer="Неверное имя пользователя или пароль."
# try_password DB LOGIN PASSWORD: one sign-in through a writing command; prints the answer. Signed
# in, the command goes on to a user who is no one and says so.
try_password() {
  printf '%s\n' "$3" | timeout 60 "$tool" user disable "$1" никто --user "$2" 2>&1
}
lock_attacks() {
  local db=$1 where=$2
  printf 'boss-pass-1\n' | "$tool" user add "$db" boss --role admin --name "Начальников Б. Б." >/dev/null \
    || fail "lock ($where): no administrator"
  for login in man kassa; do
    printf 'boss-pass-1\n%s-pass-1\n' "$login" | "$tool" user add "$db" "$login" --role manager --name "Иванов И. И." \
      --user boss >/dev/null || fail "lock ($where): no user $login"
  done
  # 19 wrong guesses at once, then the right password: no more than five may have been checked.
  for i in $(seq 1 19); do
    try_password "$db" man guess-$i >"$work/guess.$i" &
  done
  wait
  local checked
  checked=$(cat "$work"/guess.* | grep -cF "$wrong_answer")
  echo "== parallel guesses ($where): $checked of 19 checked"
  [ "$checked" -le 5 ] || fail "parallel guesses ($where): $checked wrong passwords were checked, at most 5 may be"
  try_password "$db" man man-pass-1 | grep -qF "вход под именем man закрыт" \
    || fail "parallel guesses ($where): the right password signed in after 19 wrong ones"
  rm -f "$work"/guess.*
  # Five wrong tries, then the right password from a workstation an hour east and one an hour west.
  for i in 1 2 3 4 5; do try_password "$db" kassa guess >/dev/null; done
  for zone in Etc/GMT-1 Etc/GMT+1; do
    TZ=$zone try_password "$db" kassa kassa-pass-1 | grep -qF "вход под именем kassa закрыт" \
      || fail "lock in time zone $zone ($where): the lock was open"
  done
  # A login nobody has answers as a known one does, in the same order.
  local known unknown
  known=$(for i in 1 2 3 4 5 6; do try_password "$db" boss guess; done | sed 's/boss/LOGIN/')
  unknown=$(for i in 1 2 3 4 5 6; do try_password "$db" ghost guess; done | sed 's/ghost/LOGIN/')
  [ "$known" = "$unknown" ] || fail "unknown login ($where): answered «$unknown», a known one «$known»"
  echo "$unknown" | tail -n 1 | grep -qF "вход под именем LOGIN закрыт" || fail "unknown login ($where): never closed"
}
cp "$office" "$work/lock.qdb"
lock_attacks "$work/lock.qdb" file

# 5. A payment dated back: a cashier may not, an administrator only with a reason, and the journal
# stamps the moment it was entered (this year), not the stated one.
cp "$office" "$work/back.qdb"
printf 'boss-pass-1\n' | "$tool" user add "$work/back.qdb" boss --role admin --name "Начальников Б. Б." >/dev/null
printf 'boss-pass-1\nkassa-pass-1\n' | "$tool" user add "$work/back.qdb" kassa --role cashier --name "Кассиров К. К." \
  --user boss >/dev/null
payments_in() { sqlite3 "$1" "SELECT count(*) FROM PaymentHistory"; }
back=$(payments_in "$work/back.qdb")
attack "a cashier's payment dated back" 1 bash -c 'printf "kassa-pass-1\n" | "$0" pay "$1" --credit 1 --amount 10 \
  --ahead keep --user kassa --now "2026-05-27 10:00"' "$tool" "$work/back.qdb"
said "задним числом может только администратор" "a cashier's payment dated back"
attack "an administrator's payment dated back without a reason" 1 bash -c 'printf "boss-pass-1\n" | "$0" pay "$1" \
  --credit 1 --amount 10 --ahead keep --user boss --now "2026-05-27 10:00"' "$tool" "$work/back.qdb"
said "укажите причину" "an administrator's payment dated back without a reason"
[ "$(payments_in "$work/back.qdb")" = "$back" ] || fail "a payment dated back was refused but stored"
printf "boss-pass-1\n" | "$tool" pay "$work/back.qdb" --credit 1 --amount 10 --ahead keep --user boss \
  --now "2026-05-27 10:00" --reason "квитанция из кассы" >/dev/null 2>&1 \
  || fail "an administrator's payment dated back with a reason was refused"

# 7. The journal cut at its tail: its delete trigger dropped, the last entries deleted, its sequence
# set back and the trigger put back. Its own chain still holds; the copy made before (its last entry
# kept beside it) and the payments standing without entries tell it.
for amount in 11 12; do
  printf "boss-pass-1\n" | "$tool" pay "$work/back.qdb" --credit 2 --amount $amount --ahead keep --user boss \
    >/dev/null 2>&1 || fail "journal tail: payment $amount refused"
done
printf "boss-pass-1\n" | "$tool" backup "$work/back.qdb" --user boss >/dev/null 2>&1 || fail "journal tail: no copy"
sqlite3 "$work/back.qdb" "DROP TRIGGER AuditJournalNoDelete;
  DELETE FROM AuditJournal WHERE EntryID > (SELECT max(EntryID) - 2 FROM AuditJournal);
  UPDATE sqlite_sequence SET seq = (SELECT max(EntryID) FROM AuditJournal) WHERE name = 'AuditJournal';
  CREATE TRIGGER AuditJournalNoDelete BEFORE DELETE ON AuditJournal
  BEGIN SELECT RAISE(ABORT, 'Из журнала операций нельзя удалять записи.'); END;"
attack "check of a journal cut at its tail" 1 "$tool" check "$work/back.qdb"
said "обрезан с конца" "check of a journal cut at its tail"
said "без записи в журнале" "check of a journal cut at its tail"
stamp=$(sqlite3 "$work/back.qdb" "SELECT substr(Moment, 1, 10) FROM AuditJournal ORDER BY EntryID DESC LIMIT 1")
[ "$stamp" = "$(date +%Y-%m-%d)" ] || fail "a payment dated back: the journal stamps $stamp, not today"

# 19. A workbook and a CSV that cannot be written: Russian first, the system's words after
# "Подробности:", none of the workbook library's own lines.
for kind in xlsx csv; do
  attack "export of a $kind into a missing folder" 1 "$tool" export "$office" payments --$kind "$work/nowhere/out.$kind"
  said "Подробности:" "export of a $kind into a missing folder"
  grep -q '\[ERROR\]' "$work/out" "$work/err" && fail "export of a $kind into a missing folder: the library's lines show"
  head -n 1 "$work/err" | sed 's/«[^»]*»//g; s/Excel//g' | grep -q '[A-Za-z]' \
    && fail "export of a $kind into a missing folder: English before the details"
done

# A workbook onto a disk that fills up: the library's temporary file of the rows is cut short
# without a word from it; the export must notice, say so and leave no file.
attack "export of a workbook onto a full disk" 1 bash -c 'trap "" XFSZ; ulimit -f 50; exec "$0" export "$1" schedule --xlsx "$2"' \
  "$tool" "$office" "$work/full.xlsx"
said "лист записан не целиком" "export of a workbook onto a full disk"
[ ! -e "$work/full.xlsx" ] || fail "export of a workbook onto a full disk: a half workbook is left"

# 18. Import rows the arithmetic cannot carry, a rate above the law's limit and a NUL inside a
# surname: each row is refused with its reason, the good row goes in, and no schedule row is left
# below zero.
cp "$office" "$work/import.qdb"
titles="Фамилия;Имя;Отчество;Серия паспорта;Номер паспорта;Кем выдан;Город;Улица;Дом;Квартира;Телефон;Номер договора;Дата договора;Сумма;Срок, мес;Ставка, %;Число выплаты"
{
  printf '%s\r\n' "$titles"
  printf 'Атакин;Олег;Петрович;45 16;900006;ОВД;Тула;Мира;1;;;АТ-1;15.01.2024;1000;12;999;10\r\n'
  printf 'Атакин;Олег;Петрович;45 17;900007;ОВД;Тула;Мира;1;;;АТ-2;15.01.2024;1000;1200;999;10\r\n'
  printf 'Атак\0ин;Олег;Петрович;45 18;900008;ОВД;Тула;Мира;1;;;АТ-3;15.01.2024;1000;6;20;10\r\n'
  printf 'Атакин;Олег;Петрович;45 19;900009;ОВД;Тула;Мира;1;;;АТ-4;15.01.2024;1000;6;20;10\r\n'
  printf 'Атакин;Олег;Петрович;45 20;900010;ОВД;Тула;Мира;1;;;АТ-5;15.01.2024;1000;6;300;10\r\n'
} >"$work/rows.csv"
attack "import of rows the arithmetic cannot carry" 0 "$tool" import "$work/import.qdb" "$work/rows.csv"
said "строка 2: при ставке 999 % на 12 мес." "import of a negative schedule"
said "строка 3: при ставке 999 % на 1200 мес." "import of an annuity past any number"
said "строка 4: в поле «Фамилия» есть управляющий знак" "import of a NUL in a surname"
said "строка 6: ставка 300 % годовых выше предельной: для договоров с 01.07.2023 не более 0,80 % в день" "import of a rate above the law's limit"
said "imported 1, skipped 4" "import of rows the arithmetic cannot carry"
sound "$work/import.qdb" "import of rows the arithmetic cannot carry"

# 3 and 9. The server: a migration killed half-way, and one by the office's own user.
pg=${QUORVAN_TEST_PG:-}
if [ -z "$pg" ]; then
  fail "QUORVAN_TEST_PG is not set: run through ctest, which starts the test server"
else
  killed=${pg/\/postgres\?//attack_killed_$$?}
  "$tool" demo "$work/big.qdb" --debtors 3000 --today 2026-06-01 >/dev/null
  "$tool" migrate "$work/big.qdb" "$killed" >"$work/migrate.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 1200); do
    grep -q '^Credits:' "$work/migrate.out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if grep -q '^Перенос занял' "$work/migrate.out"; then
    fail "killed migration: it ended before it could be killed"
  fi
  attack "check of a killed migration" 1 "$tool" check "$killed"
  attack "migration after a killed one" 0 "$tool" migrate "$work/big.qdb" "$killed"
  sound "$killed" "migration after a killed one"
  psql -q "$pg" -c "DROP DATABASE IF EXISTS attack_killed_$$ WITH (FORCE)" >/dev/null

  role=kassa_$$
  psql -q "$pg" -c "CREATE ROLE $role LOGIN CREATEDB" >/dev/null
  mine=${pg/\/postgres\?//attack_mine_$$?}
  mine=${mine/user=postgres/user=$role}
  attack "migration by the office's user" 0 "$tool" migrate "$office" "$mine"
  grep -q 'WARNING' "$work/out" "$work/err" && fail "migration by the office's user: the server's warnings are shown"
  sound "$mine" "migration by the office's user"
  psql -q "$pg" -c "DROP DATABASE IF EXISTS attack_mine_$$ WITH (FORCE)" -c "DROP ROLE $role" >/dev/null

  locked=${pg/\/postgres\?//attack_lock_$$?}
  "$tool" migrate "$office" "$locked" >/dev/null 2>&1 || fail "lock (server): the office did not move"
  lock_attacks "$locked" server
  psql -q "$pg" -c "DROP DATABASE IF EXISTS attack_lock_$$ WITH (FORCE)" >/dev/null
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures attack(s) did not hold" >&2
  exit 1
fi
echo "every attack held"
