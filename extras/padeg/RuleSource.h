#pragma once

#include <vector>

namespace padeg {

// One rule as the rules data states it (UTF-8 texts); RuleBook turns these into matchable rules.
struct RuleSource {
    const char *kind;   // "lastname", "firstname" or "middlename"
    bool exception;     // a whole-word exception rather than a suffix rule
    const char *gender; // "male", "female" or "androgynous"
    std::vector<const char *> tests;
    std::vector<const char *> mods; // genitive, dative, accusative, instrumental, prepositional
    std::vector<const char *> tags;
};

// Compiled in from the rules data at build time.
const std::vector<RuleSource> &ruleSources();

} // namespace padeg
