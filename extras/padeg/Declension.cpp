/*
 * Puts a full name into a grammatical case word by word, keeping the spacing between words and the
 * letter case. rolesOf marks where surname, name and patronymic lie, genderOfRoles settles one
 * gender for the whole name, and declineWord uses both to find a rule for each hyphenated piece.
 * The gender queries share these steps but stop before any ending is applied.
 */
#include "Declension.h"

#include "Letters.h"

#include <array>
#include <optional>
#include <vector>

namespace padeg {

namespace {

// A position in the full text rather than a copy, so declineFullName can also find what stands
// between two words.
struct Span {
    std::size_t begin = 0;
    std::size_t length = 0;
};

using Roles = std::array<std::optional<Span>, 3>; // surname, name, patronymic

// Indexed like Roles; the two orders must stay in step.
constexpr std::array<NamePart, 3> kPartOfRole = {NamePart::Last, NamePart::First, NamePart::Middle};

bool isSeparator(char32_t ch)
{
    return ch == U' ' || ch == U'\t' || ch == U'\r' || ch == U'\n' || ch == 0x00A0;
}

Roles rolesOf(std::u32string_view text)
{
    // Starting with one empty field keeps back() valid and makes n separators give n + 1 fields,
    // empty ones included.
    std::vector<Span> fields(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i]))
            fields.push_back(Span{i + 1, 0});
        else
            ++fields.back().length;
    }

    Roles roles;
    // "Иванов", two blanks and "Петрович" give three fields with an empty middle one, so
    // "Петрович" stays the patronymic. With a single blank there are two fields and it would be
    // taken as the name.
    if (fields.size() == 3) {
        for (std::size_t r = 0; r < 3; ++r) {
            if (fields[r].length > 0)
                roles[r] = fields[r];
        }
        return roles;
    }
    std::size_t r = 0;
    for (const Span &field : fields) {
        if (field.length > 0 && r < roles.size())
            roles[r++] = field;
    }
    return roles;
}

bool isInitial(std::u32string_view word)
{
    return word.size() == 1 || word.find(U'.') != std::u32string_view::npos;
}

std::u32string lowered(std::u32string_view word)
{
    std::u32string lower(word);
    for (char32_t &ch : lower)
        ch = Letters::toLower(ch);
    return lower;
}

std::vector<std::u32string_view> hyphenParts(std::u32string_view word)
{
    // An empty word or a hyphen at either end yields an empty part, so joining the parts with
    // hyphens restores the word exactly.
    std::vector<std::u32string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hyphen = word.find(U'-', start);
        if (hyphen == std::u32string_view::npos) {
            parts.push_back(word.substr(start));
            return parts;
        }
        parts.push_back(word.substr(start, hyphen - start));
        start = hyphen + 1;
    }
}

// A new letter takes the case of the letter it replaces, or past the old end that of the last
// letter, so "Иванов" gives "Иванова" and "ИВАНОВ" gives "ИВАНОВА".
std::u32string applyEnding(std::u32string_view word, const Ending &ending)
{
    // The second test also keeps the unsigned subtraction below from wrapping when a rule drops
    // more letters than the word has.
    if (ending.keepsWord() || ending.drop > word.size())
        return std::u32string(word);

    bool lastIsUpper = false;
    for (std::size_t i = word.size(); i > 0; --i) {
        if (Letters::isLetter(word[i - 1])) {
            lastIsUpper = Letters::isUpper(word[i - 1]);
            break;
        }
    }

    std::u32string result(word.substr(0, word.size() - ending.drop));
    for (char32_t ch : ending.append) {
        // The result is still as long as the kept stem, so pos is the place of the letter being
        // replaced. With 2 of 6 letters dropped and 3 added, positions 4 and 5 copy the old case
        // and position 6 uses lastIsUpper.
        const std::size_t pos = result.size();
        const bool upper =
            pos < word.size() && Letters::isLetter(word[pos]) ? Letters::isUpper(word[pos]) : lastIsUpper;
        result.push_back(upper ? Letters::toUpper(ch) : Letters::toLower(ch));
    }
    return result;
}

std::u32string declineWord(std::u32string_view word, NamePart part, Gender gender, int grammaticalCase)
{
    if (isInitial(word))
        return std::u32string(word);

    const std::vector<std::u32string_view> parts = hyphenParts(word);
    std::u32string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result.push_back(U'-');
        const std::u32string_view piece = parts[i];
        // The rule is looked up in lower case but applied to the original piece, whose case
        // applyEnding needs. A piece without a rule stays as it is.
        const Rule *rule = piece.empty()
                               ? nullptr
                               : RuleBook::instance().find(part, lowered(piece), gender, RuleBook::Filter::Declension,
                                                           i == 0 && parts.size() > 1);
        // The nominative has no stored ending, so case 2 is index 0 and case 6 is index 4.
        // declineFullName lets only cases 2 to 6 get here.
        if (rule)
            result += applyEnding(piece, rule->endings[static_cast<std::size_t>(grammaticalCase - 2)]);
        else
            result += piece;
    }
    return result;
}

// How strongly a word speaks for a gender: 2 when an exception names it for that gender, 1 when
// a suffix rule stated for that gender alone fits it and declines it, 0 otherwise. Rules that only
// leave a word unchanged, such as the one for women's surnames ending in a consonant, say how to
// treat such a name, not whose it is.
int evidenceOf(Gender gender, NamePart part, std::u32string_view lowerWord, bool firstOfCompound)
{
    const Rule *rule =
        RuleBook::instance().find(part, lowerWord, gender, RuleBook::Filter::ThisGender, firstOfCompound);
    if (!rule)
        return 0;
    if (rule->exception)
        return 2;
    return rule->endings[0].keepsWord() ? 0 : 1;
}

Gender genderOfWord(std::u32string_view word, NamePart part)
{
    if (word.empty() || isInitial(word))
        return Gender::Androgynous;
    const std::vector<std::u32string_view> parts = hyphenParts(word);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::u32string lower = lowered(parts[i]);
        const bool firstOfCompound = i == 0 && parts.size() > 1;
        const int male = evidenceOf(Gender::Male, part, lower, firstOfCompound);
        const int female = evidenceOf(Gender::Female, part, lower, firstOfCompound);
        // The first piece with unequal evidence decides for the whole word: male 1 against female
        // 2 gives Female. A tie, even 2 against 2, passes to the next piece.
        if (male != female)
            return male > female ? Gender::Male : Gender::Female;
    }
    return Gender::Androgynous;
}

// Returns a view into the caller's text, which must live as long as the view is used.
std::u32string_view trimmed(std::u32string_view text)
{
    while (!text.empty() && isSeparator(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSeparator(text.back()))
        text.remove_suffix(1);
    return text;
}

Gender genderOfRoles(std::u32string_view text, const Roles &roles)
{
    // Goes from patronymic to surname and stops at the first role that settles the gender; missing
    // roles are skipped.
    for (std::size_t role : {2u, 1u, 0u}) {
        if (!roles[role])
            continue;
        const Gender gender = genderOfWord(text.substr(roles[role]->begin, roles[role]->length), kPartOfRole[role]);
        if (gender != Gender::Androgynous)
            return gender;
    }
    return Gender::Androgynous;
}

} // namespace

std::u32string Declension::declineFullName(std::u32string_view text, int grammaticalCase)
{
    // This guard also keeps the ending index in declineWord within range, as an invalid case
    // returns the trimmed text here.
    if (grammaticalCase <= kNominative || grammaticalCase > kPrepositional)
        return std::u32string(trimmed(text));

    const Roles roles = rolesOf(text);
    const Gender gender = genderOfRoles(text, roles);

    std::u32string result;
    // End of the source text already carried over. rolesOf fills the roles in text order, so the
    // next span never begins before it.
    std::size_t copied = 0;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (!roles[role])
            continue;
        const Span span = *roles[role];
        result.append(text.substr(copied, span.begin - copied));
        result += declineWord(text.substr(span.begin, span.length), kPartOfRole[role], gender, grammaticalCase);
        copied = span.begin + span.length;
    }
    // Carries over whatever follows the last role, including a fourth word and beyond.
    result.append(text.substr(copied));
    // Trimming waits until now because the spans index the untrimmed text, and a blank at its edge
    // counts as a field separator in rolesOf.
    return std::u32string(trimmed(result));
}

Gender Declension::genderOfFullName(std::u32string_view text)
{
    return genderOfRoles(text, rolesOf(text));
}

Gender Declension::genderOfNamePart(std::u32string_view text)
{
    const std::u32string_view word = trimmed(text);
    // The ends are already trimmed, so a separator found here stands between two words.
    for (char32_t ch : word) {
        if (isSeparator(ch))
            return genderOfFullName(word);
    }
    for (NamePart part : {NamePart::Middle, NamePart::First, NamePart::Last}) {
        const Gender gender = genderOfWord(word, part);
        if (gender != Gender::Androgynous)
            return gender;
    }
    return Gender::Androgynous;
}

} // namespace padeg
