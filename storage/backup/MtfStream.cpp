#include "storage/backup/MtfStream.h"

#include <algorithm>
#include <array>

#include "storage/backup/MtfBlock.h"

namespace pw {

namespace {

uint64_t alignUp(uint64_t value, uint64_t unit) {
    uint64_t rest = value % unit;
    return rest == 0 ? value : value + (unit - rest);
}

}  // namespace

MediaFamily readMediaFamily(const ByteSource& source, const MtfBlockRef& tape) {
    MediaFamily family;
    for (const MtfStreamRef& stream : tape.streams) {
        if (stream.id != mtf::kRaidStream) continue;
        std::array<uint8_t, mtf::kRaidMinimumSize> data{};
        if (stream.length < data.size() || !source.readExact(stream.dataOffset, data)) return family;
        Bytes bytes(data);
        family.mediaSetId.assign(data.begin() + mtf::kRaidMediaSetId,
                                 data.begin() + mtf::kRaidMediaSetId + mtf::kRaidMediaSetIdSize);
        family.familyCount = readU16(bytes, mtf::kRaidFamilyCount);
        family.familySequence = readU16(bytes, mtf::kRaidFamilySequence);
        return family;
    }
    return family;
}

uint64_t findMtfBlock(const ByteSource& source, uint64_t from, uint64_t limit) {
    const uint64_t total = source.size();
    const uint64_t end = limit >= total - std::min(from, total) ? total : from + limit;
    uint64_t position = alignUp(from, mtf::kBlockAlignment);
    // Scan in windows; a block header needs 52 bytes at a 512-byte boundary.
    constexpr size_t kWindow = 1 << 16;
    std::vector<uint8_t> window(kWindow + mtf::kBlockHeaderSize);
    while (position < end && total - position >= mtf::kBlockHeaderSize) {
        size_t got = source.readAt(position, std::span<uint8_t>(window.data(), window.size()));
        if (got < mtf::kBlockHeaderSize) {
            // A stretch that cannot be read (a lost compressed chunk): go on
            // past it.
            position += mtf::kBlockAlignment;
            continue;
        }
        for (size_t at = 0; at + mtf::kBlockHeaderSize <= got && position + at < end; at += mtf::kBlockAlignment) {
            if (isMtfBlockHeader(Bytes(window.data() + at, mtf::kBlockHeaderSize))) return position + at;
        }
        // On past the last boundary looked at (a short read ends early).
        const uint64_t scanned = got - mtf::kBlockHeaderSize;
        position += scanned - scanned % mtf::kBlockAlignment + mtf::kBlockAlignment;
    }
    return total;
}

MtfBlockRead readMtfBlock(const ByteSource& source, uint64_t offset, uint64_t softFilemarkSize) {
    MtfBlockRead read;
    read.problemOffset = offset;
    const uint64_t total = source.size();
    std::array<uint8_t, mtf::kBlockHeaderSize> header{};
    if (offset > total || total - offset < mtf::kBlockHeaderSize) {
        read.status = offset < total ? MtfBlockStatus::Truncated : MtfBlockStatus::NotABlock;
        return read;
    }
    if (!source.readExact(offset, header)) {
        read.status = MtfBlockStatus::Unreadable;
        return read;
    }
    if (!isMtfBlockHeader(header)) return read;
    MtfBlockRef& block = read.block;
    block.type = readU32(header, 0);
    block.offset = offset;
    const uint16_t firstStream = readU16(header, mtf::kFirstStreamOffset);

    // At least one 512-byte unit: the TAPE block's RAID stream lies past its
    // first-stream offset.
    const size_t descriptorSize =
        std::min<size_t>(std::max<size_t>(firstStream, mtf::kBlockAlignment), mtf::kMaxDescriptorBytes);
    block.descriptor.resize(size_t(std::min<uint64_t>(descriptorSize, total - offset)));
    source.readAt(offset, block.descriptor);

    if (block.type == mtf::kSoftFilemark) {
        uint64_t size = softFilemarkSize ? softFilemarkSize : firstStream;
        if (size < mtf::kBlockHeaderSize) size = mtf::kBlockAlignment;
        if (total - offset < size) {
            read.status = MtfBlockStatus::Truncated;
            block.size = total - offset;
            return read;
        }
        block.size = size;
        read.status = MtfBlockStatus::Ok;
        return read;
    }
    uint64_t position = offset + firstStream;
    std::array<uint8_t, mtf::kStreamHeaderSize> streamHeader{};
    for (size_t count = 0;; ++count) {
        if (count == mtf::kMaxStreamsPerBlock) {
            read.status = MtfBlockStatus::TooManyStreams;
            read.problemOffset = position;
            return read;
        }
        if (position > total || total - position < mtf::kStreamHeaderSize) {
            read.status = MtfBlockStatus::Truncated;
            read.problemOffset = position;
            block.size = (position > total ? total : position) - offset;
            return read;
        }
        if (!source.readExact(position, streamHeader)) {
            read.status = MtfBlockStatus::Unreadable;
            read.problemOffset = position;
            return read;
        }
        MtfStreamHeader parsed = parseMtfStreamHeader(streamHeader);
        if (!parsed.checksumOk) {
            read.status = MtfBlockStatus::BadStream;
            read.problemOffset = position;
            return read;
        }
        MtfStreamRef stream;
        stream.id = parsed.id;
        stream.dataOffset = position + mtf::kStreamHeaderSize;
        const uint64_t available = total - stream.dataOffset;
        if (parsed.length > available) {
            stream.length = available;
            stream.truncated = true;
            block.streams.push_back(stream);
            block.size = total - offset;
            read.status = MtfBlockStatus::Truncated;
            read.problemOffset = position;
            return read;
        }
        stream.length = parsed.length;
        block.streams.push_back(stream);
        uint64_t next = stream.dataOffset + stream.length;
        next = alignUp(next, 4);
        if (parsed.id == mtf::kPadStream) {
            block.size = std::min(next, total) - offset;
            read.status = MtfBlockStatus::Ok;
            return read;
        }
        position = next;
    }
}

MtfLayout readMtfLayout(const ByteSource& source, uint64_t start, const std::string& path, bool decoded) {
    MtfLayout layout;
    const uint64_t total = source.size();
    auto problem = [&](BackupProblemKind kind, uint64_t at, std::string message, uint64_t count = 0) {
        BackupProblem p;
        p.kind = kind;
        p.path = path;
        p.offset = at;
        p.decodedOffset = decoded;
        p.count = count;
        p.message = std::move(message);
        layout.problems.push_back(std::move(p));
    };
    // Resumes at the next valid block after a damaged stretch.
    auto resync = [&](uint64_t from, uint64_t damagedAt) -> uint64_t {
        uint64_t next = findMtfBlock(source, from);
        if (next > damagedAt && next < total)
            problem(BackupProblemKind::SkippedBytes, damagedAt, "resumed at the next descriptor block",
                    next - damagedAt);
        return next;
    };

    // Memory stays small whatever the input: only what the sets need is kept.
    size_t keptStreams = 0;
    auto keep = [&](MtfBlockRef& block) {
        if (block.type != mtf::kTape && block.type != mtf::kStartOfSet) block.descriptor = {};
        std::erase_if(block.streams, [](const MtfStreamRef& s) {
            return s.id != mtf::kDataStream && s.id != mtf::kLogStream && s.id != mtf::kConfigStream;
        });
        keptStreams += block.streams.size();
    };

    uint64_t position = start;
    while (position < total && total - position >= mtf::kBlockHeaderSize) {
        if (layout.blocks.size() == mtf::kMaxBlocks) {
            problem(BackupProblemKind::LimitReached, position, "too many descriptor blocks");
            break;
        }
        MtfBlockRead read = readMtfBlock(source, position, layout.softFilemarkSize);
        switch (read.status) {
            case MtfBlockStatus::Ok: break;
            case MtfBlockStatus::NotABlock:
                problem(BackupProblemKind::BadBlockChecksum, position, "no valid descriptor block here");
                position = resync(position + 1, position);
                continue;
            case MtfBlockStatus::BadStream:
                problem(BackupProblemKind::BadStreamHeader, read.problemOffset,
                        "damaged stream header in " + formatMtfTag(read.block.type) + " block");
                position = resync(position + 1, position);
                continue;
            case MtfBlockStatus::Unreadable:
                problem(BackupProblemKind::SkippedBytes, read.problemOffset,
                        "bytes that cannot be read in " + formatMtfTag(read.block.type) + " block");
                position = resync(position + 1, position);
                continue;
            case MtfBlockStatus::TooManyStreams:
                problem(BackupProblemKind::LimitReached, read.problemOffset, "too many streams in one block");
                position = resync(position + 1, position);
                continue;
            case MtfBlockStatus::Truncated:
                problem(BackupProblemKind::TruncatedStream, read.problemOffset,
                        formatMtfTag(read.block.type) + " block runs past the end of the data");
                if (!read.block.streams.empty() || read.block.size) {
                    keep(read.block);
                    layout.blocks.push_back(std::move(read.block));
                }
                return layout;
        }
        MtfBlockRef& block = read.block;
        if (block.type == mtf::kTape) {
            Bytes descriptor(block.descriptor);
            uint64_t units = readU16(descriptor, mtf::kTapeSoftFilemarkUnits);
            if (units > 0) layout.softFilemarkSize = units * mtf::kSoftFilemarkUnit;
            layout.mediaFamily = readMediaFamily(source, block);
        }
        if (block.size == 0) block.size = mtf::kBlockAlignment;
        position = block.offset + block.size;
        keep(block);
        if (keptStreams > mtf::kMaxKeptStreams) {
            problem(BackupProblemKind::LimitReached, block.offset, "too many streams");
            break;
        }
        layout.blocks.push_back(std::move(block));
    }
    return layout;
}

}  // namespace pw
