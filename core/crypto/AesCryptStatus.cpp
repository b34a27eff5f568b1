#include "core/crypto/AesCryptStatus.h"

#include <wx/intl.h>

AesCryptStatus AesCryptStatus::Failure(AesCryptError code, const wxString& detail, const wxString& message)
{
    AesCryptStatus status;
    status.code = code;
    status.detail = detail;
    status.message = message.empty() ? AesCryptErrorMessage(code) : message;
    return status;
}

wxString AesCryptErrorMessage(AesCryptError code)
{
    switch (code) {
    case AesCryptError::None:
        return wxString();
    case AesCryptError::WrongPassword:
        return _("Error: Your encryption password is incorrect.");
    case AesCryptError::WrongPasswordOrDamaged:
        return _("The encryption password is incorrect, or the encrypted file is damaged.");
    case AesCryptError::BadHeader:
        return _("The file is not an AES Crypt file, or its header is damaged.");
    case AesCryptError::UnsupportedVersion:
        return _("The file was written by a newer version of AES Crypt and cannot be read.");
    case AesCryptError::Truncated:
        return _("The encrypted file is incomplete: its length does not match its contents.");
    case AesCryptError::Damaged:
        return _("The encrypted file is damaged: its contents were altered and cannot be trusted.");
    case AesCryptError::InputError:
        return _("The file to be read could not be opened or read.");
    case AesCryptError::OutputError:
        return _("The output file could not be written.");
    case AesCryptError::RandomFailed:
        return _("The system could not provide random numbers for the encryption.");
    case AesCryptError::Cancelled:
        return _("Cancelled.");
    case AesCryptError::EmptyPassword:
        return _("No encryption password is set.");
    case AesCryptError::NotEncrypted:
        return _("The file is not an encrypted backup (its name does not end in .aes).");
    }
    return wxString();
}
