/*
 * Turns arbitrary bytes into printable ASCII and well-formed UTF-8, with each byte that fits
 * neither written as an escape such as \x1b. nextPiece takes one character or one such byte at a
 * time, and the public functions walk the input with it, stepping by inputLength. They differ in
 * what they do with the pieces: fit them into limited columns, look for an escape, or join them
 * all.
 */
#include "platform/printable_text.h"

#include <cstddef>

namespace {

constexpr std::string_view CUT_MARK = "...";

// The length of the well-formed, printable UTF-8 character that starts at
// `at`, or 0 when the byte there must be escaped.
std::size_t utf8CharLength(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned long code = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards only codes past 0x10FFFF, so they
    // end in the last branch with control and continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    const unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = code < smallest[length];
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // U+0080..U+009F are the C1 controls, which some terminals obey.
    const bool c1Control = code <= 0x9F;
    if (overlong || surrogate || c1Control || code > 0x10FFFF)
        return 0;
    return length;
}

// One step through the input: inputLength bytes read, length bytes to write, without a terminating
// zero.
struct Piece {
    std::size_t inputLength;
    char bytes[4];
    std::size_t length;
};

Piece nextPiece(std::string_view bytes, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    Piece piece{};
    if (c >= 0x20 && c < 0x7F) {
        piece.inputLength = 1;
        piece.bytes[0] = static_cast<char>(c);
        piece.length = 1;
        return piece;
    }
    if (const std::size_t length = utf8CharLength(bytes, at); length > 0) {
        piece.inputLength = length;
        for (std::size_t i = 0; i < length; ++i)
            piece.bytes[i] = bytes[at + i];
        piece.length = length;
        return piece;
    }
    // One byte is consumed even when a longer sequence failed, so the next is judged afresh: C2 41
    // gives \xc2, then A.
    constexpr char HEX[] = "0123456789abcdef";
    piece.inputLength = 1;
    piece.bytes[0] = '\\';
    piece.bytes[1] = 'x';
    piece.bytes[2] = HEX[c >> 4];
    piece.bytes[3] = HEX[c & 0x0Fu];
    piece.length = 4;
    return piece;
}

// Columns a piece takes: an escape shows four characters, anything else one.
int pieceColumns(const Piece& piece)
{
    // A backslash from the input has length 1 and so counts as one column.
    return piece.bytes[0] == '\\' && piece.length == 4 ? 4 : 1;
}

} // namespace

PrintableText printableText(std::string_view bytes)
{
    PrintableText result{};
    std::size_t out = 0;
    int columns = 0;
    // Room kept for the cut mark while it is not yet known whether the rest fits.
    constexpr int MARK_COLUMNS = static_cast<int>(CUT_MARK.size());
    std::size_t cutOut = 0;
    bool cutSet = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const Piece piece = nextPiece(bytes, at);
        const int width = pieceColumns(piece);
        // Remembers the first piece that reaches into the mark's columns; copying goes on, as the
        // input may still end within the full width.
        if (!cutSet && columns + width > PRINTABLE_TEXT_COLUMNS - MARK_COLUMNS) {
            cutOut = out;
            cutSet = true;
        }
        if (columns + width > PRINTABLE_TEXT_COLUMNS) {
            // cutOut is set by now, since passing the full width also passes the smaller limit.
            // The mark overwrites what was copied from there on, and starts between pieces, so no
            // character or escape is split.
            for (std::size_t i = 0; i < CUT_MARK.size(); ++i)
                result.text[cutOut + i] = CUT_MARK[i];
            result.text[cutOut + CUT_MARK.size()] = '\0';
            return result;
        }
        for (std::size_t i = 0; i < piece.length; ++i)
            result.text[out++] = piece.bytes[i];
        columns += width;
        at += piece.inputLength;
    }
    result.text[out] = '\0';
    return result;
}

bool printsAsItself(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const Piece piece = nextPiece(bytes, at);
        if (pieceColumns(piece) != 1)
            return false;
        at += piece.inputLength;
    }
    return true;
}

std::string printableWhole(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Piece piece = nextPiece(bytes, at);
        out.append(piece.bytes, piece.length);
        at += piece.inputLength;
    }
    return out;
}
