#pragma once

#include <cstddef>
#include <vector>

// One picture compiled into the program: a 32-bit BMP file image with alpha.
struct EmbeddedPicture {
    const char* Name;   // the name the windows ask for, e.g. "RibbonAddJob49x49"
    const char* Group;  // "icons", "toolbars", "mainlistbook" or "ribbon"
    const unsigned char* Data;
    std::size_t Size;
};

// Every picture of resources/pictures.tsv, in the table's order.
const std::vector<EmbeddedPicture>& EmbeddedPictures();
