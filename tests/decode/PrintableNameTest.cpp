// File names in messages: control characters escaped, everything else as it is.
#include "PrintableName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case gives a raw file name and the text printableName must make of it. The parameterised
// test checks the std::string overload against that text, then checks that the QString overload
// gives the same result for the same name.
struct NameCase {
    const char* name;
    std::string fileName;
    std::string printed;
};

std::vector<NameCase> nameCases()
{
    // In SecondBlockControl the two bytes C2 9B are one character, U+009B, and are printed as the
    // single escape \x9b. The literal is split after them because a hex escape takes in every hex
    // digit that follows, here the 31. A backslash is doubled only in a name that also needs an
    // escape, as the second and last cases show together.
    return {
        {"Plain", "photo.png", "photo.png"},
        {"SpacesQuotesAndBackslashKept", "my 'best' \\ photo.png", "my 'best' \\ photo.png"},
        {"Utf8Kept", "caf\xc3\xa9 \xe2\x82\xac.png", "caf\xc3\xa9 \xe2\x82\xac.png"},
        {"NotUtf8Kept", "caf\xe9.png", "caf\xe9.png"},
        {"Newline", "two\nlines.png", "two\\nlines.png"},
        {"TabAndReturn", "a\tb\r.png", "a\\tb\\r.png"},
        {"EscapeSequence", "\x1b[31mred.png", "\\x1b[31mred.png"},
        {"DeleteCharacter", "a\x7f.png", "a\\x7f.png"},
        {"SecondBlockControl",
         "a\xc2\x9b"
         "31m.png",
         "a\\x9b31m.png"},
        {"BackslashDoubledBesideAnEscape", "a\\n\n.png", "a\\\\n\\n.png"},
    };
}

class PrintableFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PrintableFileName, ControlCharactersEscaped)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(printableName(c.fileName), c.printed);
    // The name passes through QString on both sides, because a byte that is not valid UTF-8 is
    // replaced on the way in and would differ from the original.
    EXPECT_EQ(printableName(QString::fromStdString(c.fileName)).toStdString(),
              printableName(QString::fromStdString(c.fileName).toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Names, PrintableFileName, ::testing::ValuesIn(nameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
