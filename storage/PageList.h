#pragma once
// A list of pages held as runs: consecutive pages of one file with the same
// page type and header index id take one run of 16 bytes, however many
// there are. The pages of a table mostly lie in whole extents, so a map of
// a large file costs memory by the number of its runs, not of its pages.
// Iteration hands out PageEntry values in the order they were added.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "storage/PageEntry.h"

namespace pw {

class PageList {
public:
    struct Run {
        int32_t firstPage = 0;
        uint32_t count = 0;
        int16_t fileNumber = 0;
        uint16_t indexId = 0;
        uint8_t pageType = 0;
        bool operator==(const Run&) const = default;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PageEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PageEntry;

        const_iterator() = default;
        const_iterator(const Run* run, uint32_t offset) : run_(run), offset_(offset) {}
        PageEntry operator*() const {
            return PageEntry{run_->fileNumber, run_->firstPage + int32_t(offset_), run_->pageType, run_->indexId};
        }
        const_iterator& operator++() {
            if (++offset_ == run_->count) {
                ++run_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const Run* run_ = nullptr;
        uint32_t offset_ = 0;
    };

    // Appends a page; it joins the last run when it follows it.
    void push_back(const PageEntry& entry);
    // Appends a run of pages (count > 0), joined to the last run when it
    // follows it.
    void appendRun(const Run& run);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    PageEntry front() const { return *begin(); }
    const_iterator begin() const { return const_iterator(runs_.data(), 0); }
    const_iterator end() const { return const_iterator(runs_.data() + runs_.size(), 0); }
    const std::vector<Run>& runs() const { return runs_; }
    void clear() {
        runs_.clear();
        size_ = 0;
    }
    bool operator==(const PageList&) const = default;

private:
    std::vector<Run> runs_;
    size_t size_ = 0;
};

}  // namespace pw
