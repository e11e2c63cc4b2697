#pragma once
// The register help shown on the Hardware page while the register block is chosen.
#include <string>
#include <vector>

// Page 0, the list of groups: an empty line, then the title of page k on line k.
// Pages 1-11: the group's title, then its detail lines, indented by leading blanks.
// Every page outside 1-11 is the list of groups.
const std::vector<std::string> &register_help_lines(int page);
