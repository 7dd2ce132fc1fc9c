#include "storage/backup/CompressedBackupStream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "storage/backup/MtfBlock.h"
#include "storage/backup/MtfStream.h"

namespace pw {

namespace {
constexpr char kMagic[] = "MSSQLBAK";
constexpr size_t kScanWindow = 1 << 16;
}  // namespace

bool parseChunkHeader(Bytes header, ChunkHeader& out) {
    if (header.size() < chunk::kHeaderSize || header[0] != chunk::kMarker) return false;
    const size_t units = header[1];
    if (units == 0 || units > chunk::kMaxUnits) return false;
    const uint16_t coded = readU16(header, 2);
    if (coded < chunk::kMinCodedSize) return false;
    out.decodedSize = uint32_t(units * chunk::kUnit);
    out.codedSize = coded;
    return true;
}

bool CompressedBackupStream::hasMagic(const ByteSource& file) {
    std::array<uint8_t, kMagicSize> magic{};
    return file.readExact(0, magic) && std::memcmp(magic.data(), kMagic, kMagicSize) == 0;
}

CompressedBackupStream::CompressedBackupStream(std::shared_ptr<const ByteSource> file, std::string path,
                                               size_t cachedChunks)
    : file_(std::move(file)), path_(std::move(path)), cachedChunks_(std::max<size_t>(cachedChunks, 2)) {
    walk();
}

bool CompressedBackupStream::isChunkAt(uint64_t offset, ChunkHeader& header) const {
    const uint64_t total = file_->size();
    if (offset > total || total - offset < chunk::kHeaderSize) return false;
    std::array<uint8_t, chunk::kHeaderSize> bytes{};
    if (!file_->readExact(offset, bytes)) return false;
    return parseChunkHeader(bytes, header);
}

bool CompressedBackupStream::isPlainBlockAt(uint64_t offset) const {
    const uint64_t total = file_->size();
    if (offset % mtf::kBlockAlignment != 0 || offset > total || total - offset < mtf::kBlockHeaderSize) return false;
    std::array<uint8_t, mtf::kBlockHeaderSize> bytes{};
    return file_->readExact(offset, bytes) && isMtfBlockHeader(bytes);
}

uint64_t CompressedBackupStream::plainBlockSize(uint64_t offset) const {
    MtfBlockRead read = readMtfBlock(*file_, offset, 0);
    return read.status == MtfBlockStatus::Ok ? read.block.size : 0;
}

bool CompressedBackupStream::chunkChainsAt(uint64_t offset) const {
    ChunkHeader header;
    if (!isChunkAt(offset, header)) return false;
    const uint64_t total = file_->size();
    const uint64_t after = offset + chunk::kHeaderSize;
    if (total - after < header.codedSize) return false;
    const uint64_t next = after + header.codedSize;
    ChunkHeader following;
    return next == total || isChunkAt(next, following) || isPlainBlockAt(next);
}

uint64_t CompressedBackupStream::findNextItem(uint64_t from, bool& isChunk) const {
    const uint64_t total = file_->size();
    std::vector<uint8_t> window(kScanWindow + mtf::kBlockHeaderSize);
    for (uint64_t base = from; base < total; base += kScanWindow) {
        size_t got = file_->readAt(base, std::span<uint8_t>(window.data(), window.size()));
        if (got == 0) break;
        const size_t limit = std::min<size_t>(got, kScanWindow);
        for (size_t at = 0; at < limit; ++at) {
            const uint64_t position = base + at;
            const bool aligned = position % mtf::kBlockAlignment == 0;
            if (aligned && got - at >= mtf::kBlockHeaderSize &&
                isMtfBlockHeader(Bytes(window.data() + at, mtf::kBlockHeaderSize)) && plainBlockSize(position)) {
                isChunk = false;
                return position;
            }
            if (window[at] != chunk::kMarker) continue;
            ChunkHeader header;
            if (got - at >= chunk::kHeaderSize &&
                !parseChunkHeader(Bytes(window.data() + at, chunk::kHeaderSize), header))
                continue;
            // A chunk found by searching must lead on to another item, unless it
            // starts a run on a 512-byte boundary.
            if ((aligned && isChunkAt(position, header)) || chunkChainsAt(position)) {
                isChunk = true;
                return position;
            }
        }
    }
    return total;
}

void CompressedBackupStream::addSegment(SegmentKind kind, uint64_t fileOffset, uint32_t decodedSize,
                                        uint32_t codedSize) {
    Segment segment;
    segment.kind = kind;
    segment.fileOffset = fileOffset;
    segment.decodedOffset = decodedSize_;
    segment.decodedSize = decodedSize;
    segment.codedSize = codedSize;
    segments_.push_back(segment);
    decodedSize_ += decodedSize;
    if (kind == SegmentKind::Chunk) ++chunkCount_;
}

void CompressedBackupStream::walk() {
    const uint64_t total = file_->size();
    auto problem = [&](BackupProblemKind kind, uint64_t at, uint64_t count, std::string message) {
        BackupProblem p;
        p.kind = kind;
        p.path = path_;
        p.offset = at;
        p.count = count;
        p.message = std::move(message);
        problems_.push_back(std::move(p));
    };
    uint64_t position = kMagicSize;
    bool started = false;  // the header before the first item is no damage
    while (position < total) {
        ChunkHeader header;
        if (isChunkAt(position, header)) {
            const uint64_t after = position + chunk::kHeaderSize;
            if (total - after < header.codedSize) {
                problem(BackupProblemKind::TruncatedStream, position, header.codedSize,
                        "compressed chunk runs past the end of the file");
                addSegment(SegmentKind::Lost, position, header.decodedSize, 0);
                break;
            }
            addSegment(SegmentKind::Chunk, position, header.decodedSize, header.codedSize);
            position = after + header.codedSize;
            started = true;
            continue;
        }
        if (isPlainBlockAt(position)) {
            if (uint64_t size = plainBlockSize(position); size > 0) {
                addSegment(SegmentKind::Plain, position, uint32_t(std::min<uint64_t>(size, UINT32_MAX)), 0);
                position += size;
                started = true;
                continue;
            }
        }
        bool isChunk = false;
        uint64_t next = findNextItem(position + 1, isChunk);
        if (next >= total) break;
        if (started && isChunk && next % mtf::kBlockAlignment != 0) {
            problem(BackupProblemKind::LostChunks, position, next - position,
                    "damaged chunk header; the skipped bytes are taken as one lost chunk");
            addSegment(SegmentKind::Lost, position, uint32_t(chunk::kAssumedLostSize), 0);
        }
        position = next;
        started = true;
    }
}

std::shared_ptr<const std::vector<uint8_t>> CompressedBackupStream::decodedChunk(size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (badChunks_.count(index)) return nullptr;
    for (CachedChunk& cached : cache_) {
        if (cached.segment == index) {
            cached.lastUse = ++useClock_;
            return cached.bytes;
        }
    }
    const Segment& segment = segments_[index];
    std::vector<uint8_t> coded(segment.codedSize);
    auto decoded = std::make_shared<std::vector<uint8_t>>(segment.decodedSize);
    XpressResult result;
    if (!file_->readExact(segment.fileOffset + chunk::kHeaderSize, coded)) {
        result.status = XpressStatus::TruncatedInput;
    } else {
        result = decoder_.expand(coded, *decoded);
    }
    if (result.status != XpressStatus::Ok) {
        badChunks_[index] = result.status;
        return nullptr;
    }
    if (cache_.size() < cachedChunks_) {
        cache_.push_back({index, ++useClock_, decoded});
    } else {
        auto oldest = std::min_element(cache_.begin(), cache_.end(), [](const CachedChunk& a, const CachedChunk& b) {
            return a.lastUse < b.lastUse;
        });
        *oldest = {index, ++useClock_, decoded};
    }
    return decoded;
}

size_t CompressedBackupStream::readAt(uint64_t offset, std::span<uint8_t> out) const {
    if (offset >= decodedSize_ || out.empty()) return 0;
    auto after = std::upper_bound(segments_.begin(), segments_.end(), offset,
                                  [](uint64_t value, const Segment& s) { return value < s.decodedOffset; });
    size_t index = size_t(after - segments_.begin()) - 1;
    size_t done = 0;
    while (done < out.size() && index < segments_.size()) {
        const Segment& segment = segments_[index];
        const uint64_t inSegment = offset + done - segment.decodedOffset;
        const size_t count = size_t(std::min<uint64_t>(segment.decodedSize - inSegment, out.size() - done));
        std::span<uint8_t> target = out.subspan(done, count);
        switch (segment.kind) {
            case SegmentKind::Plain: {
                size_t got = file_->readAt(segment.fileOffset + inSegment, target);
                done += got;
                if (got < count) return done;
                break;
            }
            case SegmentKind::Chunk: {
                auto bytes = decodedChunk(index);
                if (!bytes) return done;
                std::memcpy(target.data(), bytes->data() + inSegment, count);
                done += count;
                break;
            }
            case SegmentKind::Lost: return done;
        }
        ++index;
    }
    return done;
}

std::vector<BackupProblem> CompressedBackupStream::decodeProblems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<BackupProblem> list;
    for (const auto& [index, status] : badChunks_) {
        const Segment& segment = segments_[index];
        BackupProblem p;
        p.kind = BackupProblemKind::CorruptChunk;
        p.path = path_;
        p.offset = segment.fileOffset;
        p.count = segment.decodedSize;
        p.message = std::string("compressed chunk does not decode (") + xpressStatusText(status) + "); decoded bytes " +
                    std::to_string(segment.decodedOffset) + ".." +
                    std::to_string(segment.decodedOffset + segment.decodedSize);
        list.push_back(std::move(p));
    }
    return list;
}

}  // namespace pw
