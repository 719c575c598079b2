// Finding one text chunk in a PNG image without decoding it: the chunks
// are walked from the signature to IEND, each one's length checked before
// anything is taken, the wanted chunk's check sum verified, and the
// picture's data skipped unread. Any byte stream can be given; the reader
// never takes more memory than the text's limit.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

// The eight bytes every PNG image begins with.
inline constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
inline constexpr std::size_t PNG_SIGNATURE_SIZE = 8;

// Whether `head` (a file's first bytes) is a PNG image's signature. The
// signature is looked at first, so that a pipe need not go back.
bool IsPngSignature(std::string_view head);

// Reads `in`, just past a PNG image's signature, and gives the text of its
// one tEXt chunk named `key`, as its bytes. Fails with the reason (a
// sentence without the file's name) when the chunks do not begin with IHDR
// and end in IEND, when a chunk is cut short, when the chunk's check sum is wrong,
// when the text is longer than `maxText` bytes, and when the image holds no
// such chunk or two of them.
bool ReadPngText(std::istream& in, std::string_view key, std::size_t maxText, std::string* text,
                 std::string* reason);
