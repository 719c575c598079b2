// The longest text the engine's formulas and the constant's reader take:
// 253 characters, so that the text, the end marker and the zero byte fill
// a 255-character buffer.
#pragma once

inline constexpr int MAX_TEXT_LENGTH = 253;
