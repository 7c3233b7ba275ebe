#pragma once

#include <QByteArray>
#include <cstdint>

// One named part of the program image: `size` bytes of the memory area of `areaType`,
// living at `address`. The sections of one area, in table order, cover its image from
// byte 0 without gaps.
struct SectionRecord
{
    QByteArray name; // at most 12 characters
    uint32_t size = 0;
    uint32_t address = 0;
    uint32_t extra = 0; // file offset once written; for ".OVSERV" the RAM base
    uint8_t areaType = 0;
};
