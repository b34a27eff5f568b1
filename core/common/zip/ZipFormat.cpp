#include "core/common/zip/ZipFormat.h"

#include "core/common/Utf8.h"

namespace ZipFormat {

uint32_t ToDosDateTime(const wxDateTime& time)
{
    constexpr uint32_t kEarliest = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
    if (!time.IsValid())
        return kEarliest;
    const wxDateTime::Tm tm = time.GetTm();
    if (tm.year < 1980)
        return kEarliest;
    if (tm.year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | (58u / 2);
    const uint32_t date = (static_cast<uint32_t>(tm.year - 1980) << 9) |
                          (static_cast<uint32_t>(tm.mon + 1) << 5) | static_cast<uint32_t>(tm.mday);
    const uint32_t clock = (static_cast<uint32_t>(tm.hour) << 11) | (static_cast<uint32_t>(tm.min) << 5) |
                           (static_cast<uint32_t>(tm.sec) / 2);
    return (date << 16) | clock;
}

wxDateTime FromDosDateTime(uint32_t dosDateTime)
{
    const uint32_t date = dosDateTime >> 16;
    const uint32_t clock = dosDateTime & 0xFFFF;
    int day = static_cast<int>(date & 0x1F);
    int month = static_cast<int>((date >> 5) & 0x0F);
    const int year = static_cast<int>(date >> 9) + 1980;
    int hour = static_cast<int>(clock >> 11);
    int minute = static_cast<int>((clock >> 5) & 0x3F);
    int second = static_cast<int>(clock & 0x1F) * 2;
    // Damaged or zeroed fields must not make an invalid date-time.
    if (month < 1 || month > 12)
        month = 1;
    const auto wxMonth = static_cast<wxDateTime::Month>(month - 1);
    const int lastDay = wxDateTime::GetNumberOfDays(wxMonth, year);
    if (day < 1 || day > lastDay)
        day = 1;
    if (hour > 23)
        hour = 0;
    if (minute > 59)
        minute = 0;
    if (second > 59)
        second = 0;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    char32_t character = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceAt(bytes, i, character);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

}  // namespace ZipFormat
