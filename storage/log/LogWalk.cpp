#include "storage/log/LogWalk.h"

#include <algorithm>

namespace pw {

const char* logDamageKindName(LogDamageKind kind) {
    switch (kind) {
        case LogDamageKind::VlfUnreadable: return "vlf-unreadable";
        case LogDamageKind::LogCut: return "log-cut";
        case LogDamageKind::ParityStop: return "parity-stop";
        case LogDamageKind::BlockUnreadable: return "block-unreadable";
        case LogDamageKind::BlockMisplaced: return "block-misplaced";
        case LogDamageKind::RecordUnreadable: return "record-unreadable";
    }
    return "unknown";
}

size_t LogWalkStats::activeVlfs() const {
    return size_t(std::count_if(vlfs.begin(), vlfs.end(), [](const LogVlf& vlf) { return vlf.active; }));
}

void LogWalkStats::addDamage(LogDamageKind kind, uint64_t fileOffset, Lsn lsn, std::string detail) {
    ++damageCount;
    if (kind == LogDamageKind::ParityStop) ++parityStops;
    if (damage.size() < logfile::kMaxDamageKept) damage.push_back({kind, fileOffset, lsn, std::move(detail)});
}

namespace {

// Reads the source through a window so that sector-by-sector walking costs
// one read per MiB.
class LogWindow {
public:
    LogWindow(const ByteSource& source, uint64_t& bytesRead) : source_(source), bytesRead_(bytesRead) {}

    // Up to `length` bytes at `offset`; fewer at the end of the source.
    Bytes at(uint64_t offset, size_t length) {
        if (offset < start_ || offset - start_ > buffer_.size() || buffer_.size() - (offset - start_) < length) {
            const uint64_t size = source_.size();
            start_ = offset;
            buffer_.resize(offset >= size ? 0 : size_t(std::min<uint64_t>(logfile::kWindowSize, size - offset)));
            buffer_.resize(source_.readAt(offset, buffer_));
            bytesRead_ += buffer_.size();
        }
        return sliceClamped(Bytes(buffer_), size_t(offset - start_), length);
    }

private:
    const ByteSource& source_;
    uint64_t& bytesRead_;
    uint64_t start_ = 0;
    std::vector<uint8_t> buffer_;
};

// Where blocks are walked: a VLF of a log file (generation, sequence and
// start known) or a backup stream (none known).
struct BlockRegion {
    uint64_t begin = 0;
    uint64_t end = 0;
    bool inFile = false;
    uint64_t vlfStart = 0;
    uint32_t sequence = 0;
    uint8_t generation = 0;
    LogVlf* vlf = nullptr;
    bool cutCounted = false;  // the VLF was counted as cut by the end of the file: one cut, one count
};

void readRecords(const LogBlock& block, uint64_t blockOffset, bool stale, const LogRecordSink& sink,
                 LogWalkStats& stats, LogVlf* vlf) {
    const Bytes bytes(block.bytes);
    for (const LogRecordSpan& span : block.records) {
        const Lsn lsn{block.vlfSequence, block.blockOffset, span.slot};
        if (!span.valid) {
            stats.addDamage(LogDamageKind::RecordUnreadable, blockOffset, lsn,
                            "slot entry " + std::to_string(span.slot) + " points outside the records");
            continue;
        }
        const Bytes recordBytes = bytes.subspan(span.offset, span.length);
        LogRecord record;
        if (parseLogRecord(recordBytes, record) != LogRecordStatus::Ok) {
            stats.addDamage(LogDamageKind::RecordUnreadable, blockOffset + span.offset, lsn,
                            "record of " + std::to_string(span.length) + " bytes does not parse");
            continue;
        }
        record.lsn = lsn;
        record.fileOffset = blockOffset + span.offset;
        record.stale = stale;
        ++stats.records;
        ++stats.recordsPerOperation[record.operation];
        if (stale) {
            ++stats.staleRecords;
        } else {
            if (stats.firstLsn.isZero() || lsn < stats.firstLsn) stats.firstLsn = lsn;
            if (lsn > stats.lastLsn) stats.lastLsn = lsn;
        }
        if (vlf) ++vlf->records;
        if (sink) sink(record, recordBytes);
    }
}

void walkBlocks(LogWindow& window, const BlockRegion& region, uint64_t sourceSize, const LogRecordSink& sink,
                LogWalkStats& stats) {
    using namespace logblock;
    LogBlock block;
    uint64_t position = region.begin;
    while (position < region.end && region.end - position >= kSectorSize) {
        const Bytes sector = window.at(position, kSectorSize);
        if (sector.size() < kSectorSize) {
            if (!region.cutCounted)
                stats.addDamage(LogDamageKind::LogCut, position, {}, "the file ends inside the log");
            return;
        }
        if (!isLogBlockStart(sector[0])) {
            position += kSectorSize;
            continue;
        }
        const Lsn blockLsn{readU32(sector, kVlfSequence), readU32(sector, kBlockOffset), 0};
        const size_t size = logBlockSize(sector);
        if (size == 0) {
            stats.addDamage(LogDamageKind::BlockUnreadable, position, blockLsn,
                            "block size " + std::to_string(readU16(sector, kBlockSize)));
            position += kSectorSize;
            continue;
        }
        if (size > region.end - position) {
            const bool cut = region.end >= sourceSize;
            if (cut && region.cutCounted) return;
            stats.addDamage(cut ? LogDamageKind::LogCut : LogDamageKind::BlockUnreadable, position, blockLsn,
                            "block of " + std::to_string(size) + " bytes runs past the end of its " +
                                (region.inFile ? "VLF" : "stream"));
            position += kSectorSize;
            continue;
        }
        parseLogBlock(window.at(position, size), block);
        if (block.status == LogBlockStatus::BadSize) {
            stats.addDamage(LogDamageKind::LogCut, position, blockLsn, "the file ends inside a block");
            return;
        }
        if (block.status == LogBlockStatus::Torn) {
            stats.addDamage(LogDamageKind::ParityStop, position + block.tornSector * kSectorSize, blockLsn,
                            "sector " + std::to_string(block.tornSector) + " of the block is of another generation");
            position += block.tornSector * kSectorSize;
            continue;
        }
        if (block.status != LogBlockStatus::Ok) {
            stats.addDamage(LogDamageKind::BlockUnreadable, position, blockLsn, "slot array does not fit the block");
            position += kSectorSize;
            continue;
        }
        bool stale = false;
        if (region.inFile) {
            const uint64_t expectedOffset = (position - region.vlfStart) / kSectorSize;
            // A block of an older use of the VLF (either generation) holds an older sequence number.
            stale = block.vlfSequence < region.sequence;
            if (!stale && (block.vlfSequence != region.sequence || block.blockOffset != expectedOffset ||
                           block.generation != region.generation)) {
                stats.addDamage(LogDamageKind::BlockMisplaced, position, blockLsn,
                                "block names " + formatLsn(blockLsn) + " in VLF " + std::to_string(region.sequence) +
                                    " at block " + std::to_string(expectedOffset));
                position += size;
                continue;
            }
            if (stale && block.blockOffset != expectedOffset) {
                // Leftover bytes that look like a block start but are not one of this place: not read.
                position += kSectorSize;
                continue;
            }
        }
        ++stats.blocks;
        if (stale) ++stats.staleBlocks;
        if (region.vlf) {
            ++region.vlf->blocks;
            if (stale) ++region.vlf->staleBlocks;
        }
        if (!stale) {
            const Lsn end{block.vlfSequence, block.blockOffset + block.size / uint32_t(kSectorSize), 1};
            if (end > stats.endLsn) stats.endLsn = end;
        }
        readRecords(block, position, stale, sink, stats, region.vlf);
        position += size;
    }
}

bool isVlfHeader(Bytes header, uint64_t offset) {
    using namespace logfile;
    const uint64_t size = readU64(header, kVlfSize);
    return readU8(header, 0) == kVlfMagic && readU64(header, kVlfStart) == offset && size >= 2 * kVlfHeaderSize &&
           size % kVlfHeaderSize == 0;
}

LogVlf parseVlf(Bytes header, uint64_t offset) {
    using namespace logfile;
    LogVlf vlf;
    vlf.fileOffset = offset;
    vlf.size = readU64(header, kVlfSize);
    vlf.sequence = readU32(header, kVlfSequence);
    vlf.generation = readU8(header, kVlfGeneration) & logblock::kGenerationMask;
    vlf.createLsn = parseLsn(header, kVlfCreateLsn);
    return vlf;
}

void markActive(std::vector<LogVlf>& vlfs) {
    std::vector<uint32_t> sequences;
    for (const LogVlf& vlf : vlfs)
        if (vlf.sequence != 0) sequences.push_back(vlf.sequence);
    if (sequences.empty()) return;
    std::sort(sequences.begin(), sequences.end());
    uint32_t lowest = sequences.back();
    for (size_t i = sequences.size() - 1; i > 0 && sequences[i - 1] + 1 == sequences[i]; --i) lowest = sequences[i - 1];
    for (LogVlf& vlf : vlfs) vlf.active = vlf.sequence != 0 && vlf.sequence >= lowest;
}

}  // namespace

LogWalkStats walkLogFile(const ByteSource& source, const LogRecordSink& sink) {
    using namespace logfile;
    LogWalkStats stats;
    LogWindow window(source, stats.bytesRead);
    const uint64_t fileSize = source.size();
    if (fileSize < kFileHeaderSize + kVlfHeaderSize) {
        stats.addDamage(LogDamageKind::LogCut, 0, {}, "the file is shorter than a file header and one VLF header");
        return stats;
    }
    // VLF headers are read on their own (not through the window, which the
    // block walk then reads the file through once).
    std::array<uint8_t, 64> headerBytes{};
    auto readHeader = [&](uint64_t offset) {
        const size_t got = source.readAt(offset, headerBytes);
        stats.bytesRead += got;
        return Bytes(headerBytes.data(), got);
    };
    uint64_t position = kFileHeaderSize;
    while (fileSize - position >= kVlfHeaderSize && stats.vlfs.size() < kMaxVlfs) {
        Bytes header = readHeader(position);
        if (!isVlfHeader(header, position)) {
            // A VLF is missing here: look for the next header that names its own place.
            const uint64_t from = position;
            do {
                position += kVlfHeaderSize;
            } while (fileSize - position >= kVlfHeaderSize && !isVlfHeader(readHeader(position), position));
            stats.addDamage(LogDamageKind::VlfUnreadable, from, {},
                            "no VLF header at offset " + std::to_string(from) + "; " +
                                std::to_string((position - from) / kVlfHeaderSize) + " x 8 KiB skipped");
            continue;
        }
        LogVlf vlf = parseVlf(header, position);
        if (vlf.size > fileSize - position)
            stats.addDamage(LogDamageKind::LogCut, position, {},
                            "VLF " + std::to_string(vlf.sequence) + " of " + std::to_string(vlf.size) +
                                " bytes is cut by the end of the file");
        stats.vlfs.push_back(vlf);
        if (vlf.size > fileSize - position) break;
        position += vlf.size;
    }
    markActive(stats.vlfs);

    std::vector<size_t> order;
    for (size_t i = 0; i < stats.vlfs.size(); ++i)
        if (stats.vlfs[i].sequence != 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return stats.vlfs[a].sequence < stats.vlfs[b].sequence; });
    for (size_t index : order) {
        LogVlf& vlf = stats.vlfs[index];
        BlockRegion region;
        region.inFile = true;
        region.vlfStart = vlf.fileOffset;
        region.begin = vlf.fileOffset + kVlfHeaderSize;
        region.end = vlf.fileOffset + std::min(vlf.size, fileSize - vlf.fileOffset);
        region.sequence = vlf.sequence;
        region.generation = vlf.generation;
        region.vlf = &vlf;
        region.cutCounted = vlf.size > fileSize - vlf.fileOffset;
        walkBlocks(window, region, fileSize, sink, stats);
    }
    return stats;
}

void walkLogStream(const ByteSource& source, uint64_t begin, uint64_t end, const LogRecordSink& sink,
                   LogWalkStats& stats) {
    LogWindow window(source, stats.bytesRead);
    BlockRegion region;
    region.begin = begin;
    region.end = std::min(end, source.size());
    walkBlocks(window, region, source.size(), sink, stats);
}

}  // namespace pw
