#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace padeg {

enum class Gender { Androgynous, Male, Female };
enum class NamePart { Last, First, Middle };

// How a word's end changes for one case: drop that many letters, then append the text.
struct Ending {
    std::size_t drop = 0;
    std::u32string append;
    bool keepsWord() const { return drop == 0 && append.empty(); }
};

struct Rule {
    Gender gender = Gender::Androgynous;
    bool exception = false;
    // Only for the first part of a hyphenated surname ("Бонч-Бруевич", "Тер-Петросян").
    bool firstWordOnly = false;
    std::vector<std::u32string> tests; // lower case
    std::array<Ending, 5> endings;     // genitive .. prepositional
};

// The declension rules, read once from the compiled-in rules data.
class RuleBook {
public:
    enum class Filter {
        Declension, // rules of the given gender and rules for either gender
        ThisGender, // rules stated for exactly the given gender: evidence of it
    };

    static const RuleBook &instance();

    // The rule for a lower-case word: a whole-word exception first, otherwise the suffix rule
    // with the longest matching ending (the earlier rule of the data on a tie); null when none fits.
    const Rule *find(NamePart part, std::u32string_view word, Gender gender, Filter filter, bool firstOfCompound) const;

private:
    RuleBook();
    std::array<std::vector<Rule>, 3> m_rules; // by NamePart, in the order of the data
};

} // namespace padeg
