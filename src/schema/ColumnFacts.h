#pragma once

#include <string>

// What the provider says of a column in the engine's own words, handed to its node, which keeps what
// it shows.
struct ColumnFacts {
    std::u16string declaredType; // as the CREATE text writes it ("NVARCHAR(20)"); empty when none
    std::u16string defaultText;  // the DEFAULT clause's SQL text ("'abc'", "CURRENT_TIMESTAMP"); empty when none
    std::u16string collation;    // the collation the engine compares with ("BINARY", "NOCASE"); empty when it
                                 // does not say (a view's column)
};
