// How failed statements reach the error log, and the corrupt-database mark.
#pragma once

#include <string_view>

// False for the codes callers expect (busy 5, locked 6, interrupted 9,
// constraint 19; out of memory 7 too unless logOutOfMemory) and for statements
// that create or drop indexes or drop tables, which may fail harmlessly.
bool isLoggedSqlError(int code, std::string_view sql, bool logOutOfMemory);

// "SQL_ERROR (%i): %s\n", then the statement: whole after "In query: " when it
// is shorter than 4000 characters, else "In query: \n" followed by pieces of
// 4000 characters and a single "\n".
void logSqlError(int code, std::string_view message, std::string_view sql);

// After a corrupt-database result (11): the next start of the groove database
// runs the integrity check. Writes "IntegrityCheck" = "1" for the current user.
void markIntegrityCheckNeeded();
