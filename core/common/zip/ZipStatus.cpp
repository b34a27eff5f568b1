#include "core/common/zip/ZipStatus.h"

#include <wx/intl.h>

ZipStatus ZipStatus::Error(ZipErrorCode code, const wxString& detail)
{
    ZipStatus status;
    status.code = code;
    status.message = ZipErrorMessage(code);
    status.detail = detail;
    return status;
}

wxString ZipErrorMessage(ZipErrorCode code)
{
    switch (code) {
    case ZipErrorCode::None: return wxString();
    case ZipErrorCode::OpenFailed: return _("The archive cannot be opened.");
    case ZipErrorCode::NotZip: return _("The file is not a zip archive.");
    case ZipErrorCode::Truncated: return _("The archive is truncated.");
    case ZipErrorCode::BadCentralDirectory: return _("The archive's table of contents is damaged.");
    case ZipErrorCode::WriteFailed: return _("Writing failed. The disk may be full or not writable.");
    case ZipErrorCode::NotOpen: return _("The archive is not open.");
    case ZipErrorCode::BadOffset: return _("The archive is damaged: an entry is not where its record says.");
    case ZipErrorCode::BadLocalHeader: return _("The archive is damaged: an entry's header does not match its record.");
    case ZipErrorCode::CrcMismatch: return _("The archive is damaged: an entry's data does not match its checksum.");
    case ZipErrorCode::DataError: return _("The archive is damaged: an entry's compressed data is corrupt.");
    case ZipErrorCode::EncryptedEntry: return _("The archive holds an encrypted entry, which is not supported.");
    case ZipErrorCode::UnsupportedMethod: return _("The archive holds an entry with an unsupported compression method.");
    case ZipErrorCode::UnsafeName: return _("The archive holds an entry whose name leads outside the target folder.");
    case ZipErrorCode::DuplicateName: return _("The archive holds an entry whose name clashes with an earlier entry.");
    case ZipErrorCode::InvalidName: return _("The entry name is not valid in an archive.");
    case ZipErrorCode::SourceOpenFailed: return _("The file cannot be opened.");
    case ZipErrorCode::SourceReadFailed: return _("The file cannot be read.");
    case ZipErrorCode::SourceShort: return _("The file became shorter while it was read.");
    case ZipErrorCode::Internal: return _("An internal error occurred while handling the archive.");
    }
    return wxString();
}

const char* ZipErrorName(ZipErrorCode code)
{
    switch (code) {
    case ZipErrorCode::None: return "None";
    case ZipErrorCode::OpenFailed: return "OpenFailed";
    case ZipErrorCode::NotZip: return "NotZip";
    case ZipErrorCode::Truncated: return "Truncated";
    case ZipErrorCode::BadCentralDirectory: return "BadCentralDirectory";
    case ZipErrorCode::WriteFailed: return "WriteFailed";
    case ZipErrorCode::NotOpen: return "NotOpen";
    case ZipErrorCode::BadOffset: return "BadOffset";
    case ZipErrorCode::BadLocalHeader: return "BadLocalHeader";
    case ZipErrorCode::CrcMismatch: return "CrcMismatch";
    case ZipErrorCode::DataError: return "DataError";
    case ZipErrorCode::EncryptedEntry: return "EncryptedEntry";
    case ZipErrorCode::UnsupportedMethod: return "UnsupportedMethod";
    case ZipErrorCode::UnsafeName: return "UnsafeName";
    case ZipErrorCode::DuplicateName: return "DuplicateName";
    case ZipErrorCode::InvalidName: return "InvalidName";
    case ZipErrorCode::SourceOpenFailed: return "SourceOpenFailed";
    case ZipErrorCode::SourceReadFailed: return "SourceReadFailed";
    case ZipErrorCode::SourceShort: return "SourceShort";
    case ZipErrorCode::Internal: return "Internal";
    }
    return "Unknown";
}
