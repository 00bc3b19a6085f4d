// The engine's messages and their English ids.
#include "cli/PatternErrors.h"

#include <array>

#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "regex/Messages.h"

namespace {

// Each entry pairs an engine text, compared byte for byte in CP932, with an id that N_ only marks
// for the message catalogue. Translation happens later through _ in PatternErrorText, so the
// locale in force at the call decides the language, not the one at static initialisation.
const std::array<TPatternErrorName, 18> Names = {{
    {msg::BadDoubleByteChar, N_("Invalid double-byte character code.")},
    {msg::CharNeededAfterBackslash, N_("A character is needed after \"\\\".")},
    {msg::BadHexCode, N_("Invalid hexadecimal code notation.")},
    {msg::BadOctalCode, N_("Invalid octal code notation.")},
    {msg::RightBracketNeeded, N_("A right bracket \"]\" is needed")},
    {msg::BadCharRange, N_("Invalid character range")},
    {msg::ExtraCharacters, N_("The pattern has extra characters")},
    {msg::RightParenNeeded, N_("A right (closing) parenthesis is needed")},
    {msg::BadCharClass, N_("Invalid character class.")},
    {msg::CharOrLeftParenNeeded, N_("An ordinary character or a left parenthesis \"(\" is needed")},
    {msg::PatternTooLong, N_("The pattern is too long")},
    {msg::PatternTooComplex, N_("The pattern is too complex")},
    {msg::BadInterval,
     N_("Invalid interval: the counts are 0 to 32767, the first not above the second")},
    {msg::BackReference,
     N_("Back-references (\\1 to \\9) are not supported: they are not regular")},
    {msg::WordAnchorUnsupported,
     N_("Word anchors (\\b \\B \\< \\>) are not supported: give -w to match whole words")},
    {msg::BadClassName, N_("Invalid character class name")},
    {msg::ParseTreeFatal, N_("TREParseTree : fatal error")},
    {msg::NfaCannotHappen, N_("This cannot happen in TRE_NFA.GenerateStateList")},
}};

}  // namespace

// A view over the whole static table in its own order. The array lives as long as the program, so
// the span stays valid for any caller that walks every pair.
std::span<const TPatternErrorName> PatternErrorNames() {
    return Names;
}

// Finds the engine text by exact comparison. A message that differs in a single byte, such as one
// with a trailing detail appended, finds no entry and takes the fallback below.
std::string PatternErrorText(const std::string& engineMessage) {
    // This is a linear scan over the entries. The first equal engine text wins, and its English id
    // is then run through the catalogue.
    for (const TPatternErrorName& name : Names)
        if (engineMessage == name.Engine) return _(name.English);
    // The fallback for a text the table does not hold: it is shown untranslated, only converted
    // from CP932 so that the terminal gets UTF-8 like every other message.
    return Cp932ToUtf8(engineMessage);
}
