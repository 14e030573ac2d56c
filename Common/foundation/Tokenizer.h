// The one tokenizer of configuration and chunk texts.
//
// Tokens are separated by blanks and tabs. A token that starts with a double
// quote runs to the next lone double quote and may hold blanks and tabs;
// inside it "" stands for one ". No other escape exists: backslashes are
// literal (Windows paths are stored as they are). An empty quoted token ""
// is an empty token, so an empty value keeps its place on the line. A "{"
// that ends the line's last unquoted token is split off as a token of its
// own ("name{" gives "name", "{"). A NUL byte ends the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Replaces tokens with the tokens of line. Answers true when the line ends
// with an unquoted "{" token (the line opens a block).
bool tokenizeLine(std::string_view line, std::vector<std::string>& tokens);
