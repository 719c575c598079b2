// Renders an engine's program as text ("PUSHVAR 0; PUSHVAR 0; MUL; ...") so
// that a failing compiler test shows readable code rather than numbers.
#pragma once

#include <string>
#include <vector>

class CExpressionEngine;

std::string Disassemble(const std::vector<int>& cells);
std::vector<int> ProgramCells(const CExpressionEngine& engine);
