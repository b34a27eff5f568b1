#pragma once

#include <cstdint>

// A colour of the colour-scheme tables, red, green, blue and alpha (255 = opaque).
struct SchemeColour {
    std::uint8_t Red = 255;
    std::uint8_t Green = 255;
    std::uint8_t Blue = 255;
    std::uint8_t Alpha = 255;

    friend bool operator==(const SchemeColour&, const SchemeColour&) = default;
};
