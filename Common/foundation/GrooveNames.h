// Display forms of groove file and folder names as the browser and the
// groove database show them.
#pragma once

#include <string>
#include <string_view>

// The display form of a groove or library folder name: cut at length when
// length > 0; the shown part starts after the last "@" or "^" and ends where
// ".mid" begins; "##" becomes "#", a single "#" becomes "/" unless keepHashes
// is set, "_" becomes a blank.
std::string grooveDisplayName(std::string_view name, int length = -1, bool keepHashes = false);

// plain: the name without a trailing ".mid". Otherwise the name decoded as by
// grooveDisplayName, title-cased (capitalizeGrooveName mode 1) and without a
// leading blank; a few legacy library folders have fixed display names.
std::string grooveFolderDisplayName(std::string_view name, bool plain);

// mode 1: every word gets an upper-case first letter and lower-case letters
// after it (a word ends at a blank or a punctuation mark); any other mode
// lower-cases the letters. In both modes these keep their form: "BPM" after a
// number ("120 BPM"), the add-on prefix "MVX " at the start, known library
// codes and folder titles; in mode 1 small words ("a", "and", "of" …) after
// the first word are lower case.
std::string capitalizeGrooveName(std::string_view text, int mode);
