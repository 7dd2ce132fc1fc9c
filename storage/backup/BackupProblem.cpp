#include "storage/backup/BackupProblem.h"

namespace pw {

const char* backupProblemKindName(BackupProblemKind kind) {
    switch (kind) {
        case BackupProblemKind::NotABackup: return "NotABackup";
        case BackupProblemKind::UnreadableFile: return "UnreadableFile";
        case BackupProblemKind::BadBlockChecksum: return "BadBlockChecksum";
        case BackupProblemKind::BadStreamHeader: return "BadStreamHeader";
        case BackupProblemKind::TruncatedStream: return "TruncatedStream";
        case BackupProblemKind::SkippedBytes: return "SkippedBytes";
        case BackupProblemKind::CorruptChunk: return "CorruptChunk";
        case BackupProblemKind::LostChunks: return "LostChunks";
        case BackupProblemKind::BadDataStream: return "BadDataStream";
        case BackupProblemKind::UnplacedExtent: return "UnplacedExtent";
        case BackupProblemKind::MissingPages: return "MissingPages";
        case BackupProblemKind::AllocationUnknown: return "AllocationUnknown";
        case BackupProblemKind::NoFullSet: return "NoFullSet";
        case BackupProblemKind::LogBackup: return "LogBackup";
        case BackupProblemKind::BaseMismatch: return "BaseMismatch";
        case BackupProblemKind::StripeMismatch: return "StripeMismatch";
        case BackupProblemKind::IncompleteStripe: return "IncompleteStripe";
        case BackupProblemKind::LimitReached: return "LimitReached";
    }
    return "Unknown";
}

std::string formatBackupProblem(const BackupProblem& problem) {
    std::string text = backupProblemKindName(problem.kind);
    text += problem.decodedOffset ? " at decoded offset " : " at file offset ";
    text += std::to_string(problem.offset);
    if (!problem.message.empty()) text += ": " + problem.message;
    return text;
}

}  // namespace pw
