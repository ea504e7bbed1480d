/*
 * Checks the declension library through its C interface, GetFIOPadegFSAS and GetSex, which take
 * Windows-1251 bytes. The test text is UTF-8, so decline and sexOf convert it on the way in, and
 * decline converts the result back before it is compared. The length argument works in both
 * directions: the caller passes the buffer's capacity and gets back the length of the result or,
 * when the buffer is too small, the capacity needed. A table of names covers the grammar, and the
 * later tests cover blanks, error codes, buffer limits and bytes that pass through unchanged.
 */
#include "Padeg.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Cases are numbered from 1 in the traditional order: nominative, genitive, dative, accusative,
// instrumental, prepositional.
const int kGenitive = 2;
const int kDative = 3;

// Declines through the C interface with a roomy buffer; the code must be 0.
std::string decline(const std::string &fullName, int grammaticalCase)
{
    const std::string name = cp1251(fullName);
    // The spare 64 bytes leave room for longer endings and the closing zero. The '#' filler makes
    // a missing zero show, which a zeroed buffer would hide.
    std::vector<char> buffer(name.size() + 64, '#');
    // Capacity on the way in, length without the closing zero on the way out.
    int32_t length = static_cast<int32_t>(buffer.size());
    const int32_t code = GetFIOPadegFSAS(name.c_str(), grammaticalCase, buffer.data(), &length);
    EXPECT_EQ(code, 0) << fullName;
    // After a failure the length does not describe a result, so the buffer is not read. The
    // returned text equals no expected name, and the comparison in the caller fails too.
    if (code != 0)
        return "<code " + std::to_string(code) + ">";
    // With code 0 the zero lies inside the capacity, so this index is within the buffer.
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], '\0') << fullName;
    return utf8(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

// Gives 1 for a man, 2 for a woman and 0 when the name does not tell. The converted temporary
// lives until GetSex has returned.
int sexOf(const std::string &name)
{
    return GetSex(cp1251(name).c_str());
}

// One row of the table: the nominative is the input, the other two are the expected results. Some
// surnames stand there for both sexes, because the ending alone does not settle them: "Ковальчук"
// becomes "Ковальчука" for Василий but stays unchanged for Елена.
struct Case {
    const char *nominative;
    const char *genitive;
    const char *dative;
};

// Written from Russian grammar, one row per kind of name the office meets.
const Case kNames[] = {
    // Men: surnames in -ов/-ев/-ин/-ын, first names in a consonant, -ей, -ий, -а, -я, -ь, -ел
    {"Иванов Иван Иванович", "Иванова Ивана Ивановича", "Иванову Ивану Ивановичу"},
    {"Сергеев Алексей Петрович", "Сергеева Алексея Петровича", "Сергееву Алексею Петровичу"},
    {"Ильин Никита Сергеевич", "Ильина Никиты Сергеевича", "Ильину Никите Сергеевичу"},
    {"Птицын Илья Ильич", "Птицына Ильи Ильича", "Птицыну Илье Ильичу"},
    {"Кузьмин Фома Лукич", "Кузьмина Фомы Лукича", "Кузьмину Фоме Лукичу"},
    {"Лермонтов Михаил Юрьевич", "Лермонтова Михаила Юрьевича", "Лермонтову Михаилу Юрьевичу"},
    {"Крылов Дмитрий Андреевич", "Крылова Дмитрия Андреевича", "Крылову Дмитрию Андреевичу"},
    {"Кузнецов Игорь Олегович", "Кузнецова Игоря Олеговича", "Кузнецову Игорю Олеговичу"},
    {"Морозов Павел Андреевич", "Морозова Павла Андреевича", "Морозову Павлу Андреевичу"},
    // ё where the rules write е
    {"Воробьёв Семён Фёдорович", "Воробьёва Семёна Фёдоровича", "Воробьёву Семёну Фёдоровичу"},
    {"Соловьёва Любовь Андреевна", "Соловьёвой Любови Андреевны", "Соловьёвой Любови Андреевне"},
    {"Королёва Алёна Петровна", "Королёвой Алёны Петровны", "Королёвой Алёне Петровне"},
    {"Соколов Лев Борисович", "Соколова Льва Борисовича", "Соколову Льву Борисовичу"},
    {"Орлов Лука Фомич", "Орлова Луки Фомича", "Орлову Луке Фомичу"},
    // -ский/-цкий/-ой
    {"Чайковский Пётр Ильич", "Чайковского Петра Ильича", "Чайковскому Петру Ильичу"},
    {"Достоевский Фёдор Михайлович", "Достоевского Фёдора Михайловича", "Достоевскому Фёдору Михайловичу"},
    {"Вишневецкий Юрий Кузьмич", "Вишневецкого Юрия Кузьмича", "Вишневецкому Юрию Кузьмичу"},
    {"Толстой Лев Николаевич", "Толстого Льва Николаевича", "Толстому Льву Николаевичу"},
    {"Трубецкой Сергей Петрович", "Трубецкого Сергея Петровича", "Трубецкому Сергею Петровичу"},
    {"Донской Дмитрий Иванович", "Донского Дмитрия Ивановича", "Донскому Дмитрию Ивановичу"},
    // -ко/-ук/-юк/-ых/-их/-аго and other endings
    {"Шевченко Тарас Григорьевич", "Шевченко Тараса Григорьевича", "Шевченко Тарасу Григорьевичу"},
    {"Ковальчук Василий Кузьмич", "Ковальчука Василия Кузьмича", "Ковальчуку Василию Кузьмичу"},
    {"Гаврилюк Павел Андреевич", "Гаврилюка Павла Андреевича", "Гаврилюку Павлу Андреевичу"},
    {"Черных Игорь Олегович", "Черных Игоря Олеговича", "Черных Игорю Олеговичу"},
    {"Долгих Михаил Юрьевич", "Долгих Михаила Юрьевича", "Долгих Михаилу Юрьевичу"},
    {"Живаго Юрий Андреевич", "Живаго Юрия Андреевича", "Живаго Юрию Андреевичу"},
    {"Гоголь Николай Васильевич", "Гоголя Николая Васильевича", "Гоголю Николаю Васильевичу"},
    {"Герцен Александр Иванович", "Герцена Александра Ивановича", "Герцену Александру Ивановичу"},
    {"Гайдай Леонид Иович", "Гайдая Леонида Иовича", "Гайдаю Леониду Иовичу"},
    {"Цой Виктор Робертович", "Цоя Виктора Робертовича", "Цою Виктору Робертовичу"},
    // Women: -ова/-ева/-ина/-ская/-ая, surnames that do not change, first names in -а/-я/-ия/-ь
    {"Иванова Мария Петровна", "Ивановой Марии Петровны", "Ивановой Марии Петровне"},
    {"Петрова Наталья Сергеевна", "Петровой Натальи Сергеевны", "Петровой Наталье Сергеевне"},
    {"Сергеева Дарья Ильинична", "Сергеевой Дарьи Ильиничны", "Сергеевой Дарье Ильиничне"},
    {"Ильина Ирина Ильинична", "Ильиной Ирины Ильиничны", "Ильиной Ирине Ильиничне"},
    {"Птицына Любовь Фёдоровна", "Птицыной Любови Фёдоровны", "Птицыной Любови Фёдоровне"},
    {"Чайковская Анна Петровна", "Чайковской Анны Петровны", "Чайковской Анне Петровне"},
    {"Вишневецкая Виктория Юрьевна", "Вишневецкой Виктории Юрьевны", "Вишневецкой Виктории Юрьевне"},
    {"Толстая Софья Андреевна", "Толстой Софьи Андреевны", "Толстой Софье Андреевне"},
    {"Руденко Ольга Ивановна", "Руденко Ольги Ивановны", "Руденко Ольге Ивановне"},
    {"Ковальчук Елена Викторовна", "Ковальчук Елены Викторовны", "Ковальчук Елене Викторовне"},
    {"Гаврилюк Татьяна Павловна", "Гаврилюк Татьяны Павловны", "Гаврилюк Татьяне Павловне"},
    {"Черных Анастасия Олеговна", "Черных Анастасии Олеговны", "Черных Анастасии Олеговне"},
    {"Долгих Светлана Петровна", "Долгих Светланы Петровны", "Долгих Светлане Петровне"},
    {"Жакоб Анна Петровна", "Жакоб Анны Петровны", "Жакоб Анне Петровне"},
    // Foreign and indeclinable surnames, names without a patronymic
    {"Дюма Александр", "Дюма Александра", "Дюма Александру"},
    {"Дюма Жанна", "Дюма Жанны", "Дюма Жанне"},
    {"Гюго Виктор", "Гюго Виктора", "Гюго Виктору"},
    {"Шоу Бернард", "Шоу Бернарда", "Шоу Бернарду"},
    {"Жакоб Макс", "Жакоба Макса", "Жакобу Максу"},
    {"Дега Эдгар", "Дега Эдгара", "Дега Эдгару"},
    {"Бах Иоганн", "Баха Иоганна", "Баху Иоганну"},
    {"Руставели Шота", "Руставели Шота", "Руставели Шота"},
    {"Кюри Мари", "Кюри Мари", "Кюри Мари"},
    {"Петров Иван", "Петрова Ивана", "Петрову Ивану"},
    {"Смирнова Анна", "Смирновой Анны", "Смирновой Анне"},
    {"Кузнецов Игорь", "Кузнецова Игоря", "Кузнецову Игорю"},
    {"Морозова Любовь", "Морозовой Любови", "Морозовой Любови"},
    {"Иванов", "Иванова", "Иванову"},
    {"Иванова", "Ивановой", "Ивановой"},
    {"Мамедов Ахмед Гасан оглы", "Мамедова Ахмеда Гасан оглы", "Мамедову Ахмеду Гасан оглы"},
    // Double-barrelled surnames, part by part
    {"Римский-Корсаков Николай Андреевич", "Римского-Корсакова Николая Андреевича",
     "Римскому-Корсакову Николаю Андреевичу"},
    {"Салтыков-Щедрин Михаил Евграфович", "Салтыкова-Щедрина Михаила Евграфовича",
     "Салтыкову-Щедрину Михаилу Евграфовичу"},
    {"Бонч-Бруевич Владимир Дмитриевич", "Бонч-Бруевича Владимира Дмитриевича", "Бонч-Бруевичу Владимиру Дмитриевичу"},
    {"Тер-Петросян Левон Акопович", "Тер-Петросяна Левона Акоповича", "Тер-Петросяну Левону Акоповичу"},
    {"Римская-Корсакова Надежда Николаевна", "Римской-Корсаковой Надежды Николаевны",
     "Римской-Корсаковой Надежде Николаевне"},
    {"Склодовская-Кюри Мария", "Склодовской-Кюри Марии", "Склодовской-Кюри Марии"},
    // Initials stay as they are; the gender then comes from what is left
    {"Петров П. П.", "Петрова П. П.", "Петрову П. П."},
    {"Сидорова А. В.", "Сидоровой А. В.", "Сидоровой А. В."},
    {"Чайковский П.И.", "Чайковского П.И.", "Чайковскому П.И."},
    {"Кузнецова Мария И.", "Кузнецовой Марии И.", "Кузнецовой Марии И."},
    {"Иванов И. Петрович", "Иванова И. Петровича", "Иванову И. Петровичу"},
    // Letter case of the input is kept
    {"ИВАНОВ ИВАН ИВАНОВИЧ", "ИВАНОВА ИВАНА ИВАНОВИЧА", "ИВАНОВУ ИВАНУ ИВАНОВИЧУ"},
    {"ТОЛСТАЯ СОФЬЯ АНДРЕЕВНА", "ТОЛСТОЙ СОФЬИ АНДРЕЕВНЫ", "ТОЛСТОЙ СОФЬЕ АНДРЕЕВНЕ"},
    {"ЧАЙКОВСКИЙ ПЁТР ИЛЬИЧ", "ЧАЙКОВСКОГО ПЕТРА ИЛЬИЧА", "ЧАЙКОВСКОМУ ПЕТРУ ИЛЬИЧУ"},
    {"петров иван", "петрова ивана", "петрову ивану"},
};

TEST(PadegTest, DeclinesFullNamesIntoGenitiveAndDative)
{
    // Both forms are made from the nominative, never one from the other. EXPECT lets the loop go
    // on, so one run shows every row that fails.
    for (const Case &name : kNames) {
        EXPECT_EQ(decline(name.nominative, kGenitive), name.genitive);
        EXPECT_EQ(decline(name.nominative, kDative), name.dative);
    }
}

TEST(PadegTest, DeclinesIntoEveryCase)
{
    // Entry i holds case i + 1, and entry 0 is also the input. The man's accusative repeats his
    // genitive, while the woman's has a form of its own, "Чайковскую Анну Ильиничну".
    const char *const man[] = {"Иванов Сергей Петрович",   "Иванова Сергея Петровича",    "Иванову Сергею Петровичу",
                               "Иванова Сергея Петровича", "Ивановым Сергеем Петровичем", "Иванове Сергее Петровиче"};
    const char *const woman[] = {"Чайковская Анна Ильинична",   "Чайковской Анны Ильиничны",
                                 "Чайковской Анне Ильиничне",   "Чайковскую Анну Ильиничну",
                                 "Чайковской Анной Ильиничной", "Чайковской Анне Ильиничне"};
    for (int grammaticalCase = 1; grammaticalCase <= 6; ++grammaticalCase) {
        // Case 5, for example, is compared with man[4], "Ивановым Сергеем Петровичем". Case 1 must
        // give the input back.
        EXPECT_EQ(decline(man[0], grammaticalCase), man[grammaticalCase - 1]);
        EXPECT_EQ(decline(woman[0], grammaticalCase), woman[grammaticalCase - 1]);
    }
}

// The caller joins surname, name and patronymic with single blanks even when a part is empty.
TEST(PadegTest, KeepsTheRolesOfJoinedPartsWhenOneIsEmpty)
{
    // The two blanks stand around an empty first name, so the second word is still taken as a
    // patronymic. Both blanks stay in the result.
    EXPECT_EQ(decline("Петров  Иванович", kGenitive), "Петрова  Ивановича");
    // A leading blank means an empty surname: "Анна" is declined as a first name. Blanks at either
    // end are dropped from the result, those between words are kept.
    EXPECT_EQ(decline(" Анна Петровна", kDative), "Анне Петровне");
    EXPECT_EQ(decline("Петрова Анна ", kDative), "Петровой Анне");
    // Typed with stray blanks the words still take their roles in order.
    EXPECT_EQ(decline("  Петров   Иван  Иванович ", kGenitive), "Петрова   Ивана  Ивановича");
}

TEST(PadegTest, EmptyOrBlankNameGivesAnEmptyResult)
{
    for (const char *name : {"", "   "}) {
        // Ten bytes is also what PadegFIO offers for an empty name: 0 bytes of text plus 10.
        char buffer[10];
        // With this filler a zero in buffer[0] can only have been written by the call.
        std::memset(buffer, '#', sizeof buffer);
        int32_t length = sizeof buffer;
        EXPECT_EQ(GetFIOPadegFSAS(name, kDative, buffer, &length), 0);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(buffer[0], '\0');
    }
}

TEST(PadegTest, RefusesACaseOutsideOneToSix)
{
    char buffer[64];
    for (int32_t grammaticalCase : {0, 7, -1}) {
        // Set again in each round, because the call may write to it.
        int32_t length = sizeof buffer;
        // PadegFIO turns -1 into its message about a wrong case.
        EXPECT_EQ(GetFIOPadegFSAS(cp1251("Иванов").c_str(), grammaticalCase, buffer, &length), -1) << grammaticalCase;
    }
}

TEST(PadegTest, NeverWritesPastTheCapacity)
{
    const std::string name = cp1251("Толстой Лев"); // genitive "Толстого Льва": 13 bytes and a zero
    // The storage is larger than the capacities claimed below, so a write past them would land in
    // '#' bytes that the test owns and can inspect.
    std::vector<char> buffer(32, '#');

    // One byte short: the 13 letters would fit, their closing zero would not.
    int32_t length = 13;
    EXPECT_EQ(GetFIOPadegFSAS(name.c_str(), kGenitive, buffer.data(), &length), -3);
    EXPECT_EQ(length, 14) << "reports the capacity it needs";
    // A refused call leaves the whole buffer as it was, without a partial result.
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(32, '#'));

    // The capacity reported by the refused call is enough for a second try.
    length = 14;
    EXPECT_EQ(GetFIOPadegFSAS(name.c_str(), kGenitive, buffer.data(), &length), 0);
    // The zero counts towards the capacity but not towards the length: 14 goes in, 13 comes out.
    EXPECT_EQ(length, 13);
    EXPECT_EQ(utf8(std::string(buffer.data(), 13)), "Толстого Льва");
    EXPECT_EQ(buffer[13], '\0');
    // Index 14 is the first byte beyond the claimed capacity.
    EXPECT_EQ(buffer[14], '#');

    // The empty result still needs room for its zero.
    length = 0;
    EXPECT_EQ(GetFIOPadegFSAS("", kGenitive, buffer.data(), &length), -3);
}

TEST(PadegTest, RefusesNullArguments)
{
    char buffer[16];
    int32_t length = sizeof buffer;
    // Each of these calls has one bad argument, so a wrong code points straight at the check that
    // failed.
    EXPECT_EQ(GetFIOPadegFSAS(nullptr, kGenitive, buffer, &length), -4);
    EXPECT_EQ(GetFIOPadegFSAS("x", kGenitive, nullptr, &length), -4);
    EXPECT_EQ(GetFIOPadegFSAS("x", kGenitive, buffer, nullptr), -4);
    length = -5;
    // A negative capacity is a bad argument (-4), not a buffer that is too small (-3). Converted
    // to an unsigned size it would look enormous.
    EXPECT_EQ(GetFIOPadegFSAS("x", kGenitive, buffer, &length), -4);
    // GetSex has no error codes, so a null name counts as one that tells nothing.
    EXPECT_EQ(GetSex(nullptr), 0);
}

// The digit is added as a separate string because a hex escape takes in all the hex digits that
// follow it: "\xB91" would be read as one escape.
TEST(PadegTest, PassesCharactersItDoesNotDeclineThroughByteForByte)
{
    // Latin names, punctuation and the one byte Windows-1251 leaves unassigned.
    const std::string name = std::string("Smith John \x98\xB9") + "1";
    std::vector<char> buffer(name.size() + 10);
    int32_t length = static_cast<int32_t>(buffer.size());
    // ASSERT, because the length is used to read the buffer on the next line.
    ASSERT_EQ(GetFIOPadegFSAS(name.c_str(), kGenitive, buffer.data(), &length), 0);
    EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(length)), name);
}

TEST(PadegTest, GetSexTellsMenFromWomen)
{
    // The list goes from patronymics alone to a full name, a bare first name and a bare surname.
    // "ПЕТРОВИЧ" shows that letter case does not matter.
    for (const char *masculine :
         {"Иванович", "Ильич", "Кузьмич", "ПЕТРОВИЧ", "Иванов Иван Иванович", "Андрей", "Иван", "Чайковский"})
        EXPECT_EQ(sexOf(masculine), 1) << masculine;
    // "Чайковская" has neither patronymic nor first name, so the surname's ending decides.
    for (const char *feminine : {"Ивановна", "Ильинична", "Петрова Анна Ильинична", "Анна", "Чайковская"})
        EXPECT_EQ(sexOf(feminine), 2) << feminine;
    // Nothing to go by: the caller takes anything but 1 as feminine.
    for (const char *unknown : {"", "   ", "П.", "Шевченко"})
        EXPECT_EQ(sexOf(unknown), 0) << unknown;
}

// The patronymic decides even when the first name or surname would suggest otherwise.
TEST(PadegTest, PatronymicOutweighsFirstNameAndSurname)
{
    // "Никита" ends like a woman's name and "Шевченко" tells nothing, so "Петрович" has to settle
    // it.
    EXPECT_EQ(decline("Шевченко Никита Петрович", kDative), "Шевченко Никите Петровичу");
    EXPECT_EQ(sexOf("Шевченко Никита Петрович"), 1);
    // A man's "Жакоб" would become "Жакоба", as the table has it for Макс; "Петровна" keeps it
    // unchanged.
    EXPECT_EQ(decline("Жакоб Ирен Петровна", kGenitive), "Жакоб Ирен Петровны");
}

} // namespace
