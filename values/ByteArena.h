#pragma once
// Bytes that must outlive the page they were decoded from (converted text,
// assembled large values), kept in blocks whose addresses never move, so a
// view handed out stays valid until clear(). clear() keeps the first block
// for reuse: a batch decoded page after page allocates nothing once warm.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace pw {

class ByteArena {
public:
    static constexpr size_t kBlockSize = size_t(64) * 1024;

    // Copies `bytes` into the arena and returns the copy.
    std::string_view copy(std::string_view bytes) {
        if (bytes.empty()) return std::string_view();
        char* at = allocate(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        return std::string_view(at, bytes.size());
    }

    char* allocate(size_t size) {
        if (blocks_.empty() || blocks_[current_].size - used_ < size) nextBlock(size);
        char* at = blocks_[current_].data.get() + used_;
        used_ += size;
        return at;
    }

    // Returns the last `unused` bytes of the latest allocate() (a value
    // that turned out shorter than the room taken for it).
    void giveBack(size_t unused) { used_ -= unused < used_ ? unused : used_; }

    void clear() {
        if (blocks_.size() > 1) {
            // Keep one standard block; large values had blocks of their own.
            size_t keep = blocks_.size();
            for (size_t i = 0; i < blocks_.size(); ++i)
                if (blocks_[i].size == kBlockSize) {
                    keep = i;
                    break;
                }
            if (keep < blocks_.size()) {
                Block block = std::move(blocks_[keep]);
                blocks_.clear();
                blocks_.push_back(std::move(block));
            } else {
                blocks_.clear();
            }
        }
        current_ = 0;
        used_ = 0;
    }

    // Bytes held in blocks (for tests and memory accounting).
    size_t capacity() const {
        size_t total = 0;
        for (const Block& block : blocks_) total += block.size;
        return total;
    }

private:
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size = 0;
    };

    void nextBlock(size_t size) {
        // Move to the next kept block when it fits, else add one.
        if (!blocks_.empty() && current_ + 1 < blocks_.size() && blocks_[current_ + 1].size >= size) {
            ++current_;
            used_ = 0;
            return;
        }
        Block block;
        block.size = size > kBlockSize ? size : kBlockSize;
        // Left uninitialised: memory the values never reach is never touched.
        block.data.reset(new char[block.size]);
        if (blocks_.empty()) {
            blocks_.push_back(std::move(block));
            current_ = 0;
        } else {
            blocks_.insert(blocks_.begin() + long(current_) + 1, std::move(block));
            ++current_;
        }
        used_ = 0;
    }

    std::vector<Block> blocks_;
    size_t current_ = 0;
    size_t used_ = 0;
};

}  // namespace pw
