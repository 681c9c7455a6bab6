// The wildcards a user types into a search text, as the database's pattern
// match takes them: "*" any run of characters, "?" any one character.
// "%", "_" and "\" typed into the text find themselves. The pattern is
// always bound as a value, with the escape the pattern uses:
//
//     where << "KOJINM LIKE ? ESCAPE '\\'";
//     params << shell::ContainsPattern(typed);
#pragma once

#include <QString>

namespace shell {

// The typed text as a whole-field LIKE pattern for ESCAPE '\'.
QString WildcardPattern(const QString& text);

// The typed text found anywhere in the field: "%" pattern "%".
QString ContainsPattern(const QString& text);

// The text found anywhere in the field, every character taken literally
// ("*" and "?" too): for searches whose wildcards are not the user's.
QString LiteralContainsPattern(const QString& text);

}  // namespace shell
