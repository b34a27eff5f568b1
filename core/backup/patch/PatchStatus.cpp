#include "core/backup/patch/PatchStatus.h"

const char* PatchErrorName(PatchError error)
{
    switch (error) {
    case PatchError::None: return "None";
    case PatchError::OldFileUnreadable: return "OldFileUnreadable";
    case PatchError::NewFileUnreadable: return "NewFileUnreadable";
    case PatchError::NothingToPatch: return "NothingToPatch";
    case PatchError::StagingWriteFailed: return "StagingWriteFailed";
    case PatchError::InfoUnreadable: return "InfoUnreadable";
    case PatchError::UnknownPatchType: return "UnknownPatchType";
    case PatchError::MalformedInfo: return "MalformedInfo";
    case PatchError::BadNumber: return "BadNumber";
    case PatchError::UnsafePath: return "UnsafePath";
    case PatchError::BlockOutOfRange: return "BlockOutOfRange";
    case PatchError::TargetMissing: return "TargetMissing";
    case PatchError::WrongTargetSize: return "WrongTargetSize";
    case PatchError::WrongTargetChecksum: return "WrongTargetChecksum";
    case PatchError::DataMissing: return "DataMissing";
    case PatchError::ShortData: return "ShortData";
    case PatchError::ExcessData: return "ExcessData";
    case PatchError::SourceMissing: return "SourceMissing";
    case PatchError::NoSpace: return "NoSpace";
    case PatchError::IoError: return "IoError";
    }
    return "Unknown";
}
