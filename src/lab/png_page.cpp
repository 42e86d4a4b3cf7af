/*
 * Encodes a page as PNG in memory, writes it out and closes the file whether or not the write
 * succeeded.
 */
#include "lab/png_page.h"

#include <string>

#include "state/page_png.h"

bool writePagePng(std::FILE* file, const std::uint8_t page[SCREEN_HEIGHT][SCREEN_WIDTH])
{
    std::string png = encodePagePng(page);
    bool written = !png.empty() && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fflush(file) != 0 || std::ferror(file))
        written = false;
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
