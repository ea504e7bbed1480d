#include "RuleBook.h"

#include "RuleSource.h"
#include "Utf8.h"

#include <cstring>

namespace padeg {

namespace {

bool accepts(RuleBook::Filter filter, Gender ruleGender, Gender gender)
{
    if (filter == RuleBook::Filter::ThisGender)
        return ruleGender == gender;
    return ruleGender == gender || ruleGender == Gender::Androgynous;
}

bool endsWith(std::u32string_view word, const std::u32string &tail)
{
    return word.size() >= tail.size() && word.compare(word.size() - tail.size(), tail.size(), tail) == 0;
}

Gender genderFrom(const char *text)
{
    if (std::strcmp(text, "male") == 0)
        return Gender::Male;
    if (std::strcmp(text, "female") == 0)
        return Gender::Female;
    return Gender::Androgynous;
}

// "." keeps the word; each leading "-" drops one letter and the rest is appended.
Ending endingFrom(const char *text)
{
    Ending ending;
    if (std::strcmp(text, ".") == 0)
        return ending;
    while (*text == '-') {
        ++ending.drop;
        ++text;
    }
    ending.append = Utf8::decode(text);
    return ending;
}

} // namespace

const RuleBook &RuleBook::instance()
{
    static const RuleBook book;
    return book;
}

RuleBook::RuleBook()
{
    for (const RuleSource &source : ruleSources()) {
        NamePart part;
        if (std::strcmp(source.kind, "lastname") == 0)
            part = NamePart::Last;
        else if (std::strcmp(source.kind, "firstname") == 0)
            part = NamePart::First;
        else
            part = NamePart::Middle;

        Rule rule;
        rule.gender = genderFrom(source.gender);
        rule.exception = source.exception;
        for (const char *tag : source.tags)
            rule.firstWordOnly = rule.firstWordOnly || std::strcmp(tag, "first_word") == 0;
        for (const char *test : source.tests)
            rule.tests.push_back(Utf8::decode(test));
        // The generator guarantees five mods.
        for (std::size_t i = 0; i < rule.endings.size() && i < source.mods.size(); ++i)
            rule.endings[i] = endingFrom(source.mods[i]);
        m_rules[static_cast<std::size_t>(part)].push_back(std::move(rule));
    }
}

const Rule *RuleBook::find(NamePart part, std::u32string_view word, Gender gender, Filter filter,
                           bool firstOfCompound) const
{
    const std::vector<Rule> &rules = m_rules[static_cast<std::size_t>(part)];
    // The rules mostly write е where a name may be spelt with ё ("-ева" declines "Соловьёва"), and
    // a few write ё itself ("пётр"): a word is looked up as it is spelt and with ё read as е.
    std::u32string plain(word);
    for (char32_t &ch : plain) {
        if (ch == U'ё')
            ch = U'е';
    }

    for (const Rule &rule : rules) {
        if (!rule.exception || !accepts(filter, rule.gender, gender))
            continue;
        if (rule.firstWordOnly && !firstOfCompound)
            continue;
        for (const std::u32string &test : rule.tests) {
            if (word == test)
                return &rule;
        }
    }
    for (const Rule &rule : rules) {
        if (!rule.exception || !accepts(filter, rule.gender, gender))
            continue;
        if (rule.firstWordOnly && !firstOfCompound)
            continue;
        for (const std::u32string &test : rule.tests) {
            if (plain == test)
                return &rule;
        }
    }

    const Rule *best = nullptr;
    std::size_t bestLength = 0;
    for (const Rule &rule : rules) {
        if (rule.exception || !accepts(filter, rule.gender, gender))
            continue;
        if (rule.firstWordOnly && !firstOfCompound)
            continue;
        for (const std::u32string &test : rule.tests) {
            if (test.size() > bestLength && (endsWith(word, test) || endsWith(plain, test))) {
                best = &rule;
                bestLength = test.size();
            }
        }
    }
    return best;
}

} // namespace padeg
