#pragma once

#include "RuleBook.h"

#include <string>
#include <string_view>

namespace padeg {

// Declines a full name "Surname Name Patronymic" by the rules of RuleBook.
//
// The words take their roles by position. When the text is exactly three fields split by two
// separators (what joining the three parts with single blanks gives, even when a part is empty),
// an empty field is the missing part; otherwise the words in order are surname, name, patronymic
// and any further word is left as it stands. A word with a full stop or of one letter is an
// initial and left as it stands. Blanks around the whole text are dropped, so a blank name
// declines to an empty one.
class Declension {
public:
    static constexpr int kNominative = 1;
    static constexpr int kPrepositional = 6;

    // grammaticalCase must be kNominative..kPrepositional.
    static std::u32string declineFullName(std::u32string_view text, int grammaticalCase);

    // The person's gender: from the patronymic, else the first name, else the surname.
    static Gender genderOfFullName(std::u32string_view text);

    // The gender of one name part whose role is not known: it is tried as a patronymic, then as a
    // first name, then as a surname. A text of several words is taken as a full name.
    static Gender genderOfNamePart(std::u32string_view text);
};

} // namespace padeg
