#pragma once
// Damage and oddities found while reading a backup, kept as data so that
// callers can count and show them. Reading always goes on past a problem.

#include <cstdint>
#include <string>

namespace pw {

enum class BackupProblemKind {
    NotABackup,         // neither MTF nor a compressed backup
    UnreadableFile,     // the file cannot be opened or read
    BadBlockChecksum,   // a descriptor block whose checksum does not match
    BadStreamHeader,    // a stream header whose checksum does not match
    TruncatedStream,    // a stream or block that runs past the end of the data
    SkippedBytes,       // bytes between blocks that belong to no block
    CorruptChunk,       // a compressed chunk that does not decode
    LostChunks,         // compressed data whose chunk headers are damaged
    BadDataStream,      // a data stream that is not whole pages
    UnplacedExtent,     // an extent whose pages name no page id
    MissingPages,       // pages the allocation maps mark allocated that the backup lacks
    AllocationUnknown,  // allocation maps absent: completeness not checked
    NoFullSet,          // no full set: only a differential or other set is read
    LogBackup,          // a transaction log backup: no data pages to read
    BaseMismatch,       // the full backup given for a differential is not its base
    StripeMismatch,     // a stripe member whose set does not belong with the others
    IncompleteStripe,   // fewer stripe members than the media family count
    LimitReached,       // a structural limit cut a walk short
};

const char* backupProblemKindName(BackupProblemKind kind);

struct BackupProblem {
    BackupProblemKind kind = BackupProblemKind::NotABackup;
    std::string path;            // the backup file
    uint64_t offset = 0;         // where: a file offset, or an offset in the decoded stream
    bool decodedOffset = false;  // true: `offset` is in the decoded stream of a compressed backup
    uint64_t count = 0;          // pages or bytes concerned, when that applies
    std::string message;
};

// "CorruptChunk at file offset 8192: ..."
std::string formatBackupProblem(const BackupProblem& problem);

}  // namespace pw
