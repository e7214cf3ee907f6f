// A table of objects reached through 16-bit handles. A handle holds the
// slot number plus one in its low 13 bits and the slot's generation in the
// top 3, so a stale handle to a reused slot is refused, never dereferenced.
// Handle 0 is never valid.
//
// A freed slot is reused as late as the handles allow: new slots are taken
// until all 8191 exist, then the slot freed longest ago. A stale handle is
// thus refused until its slot has come round eight times, some 65,000
// objects later, however few are alive at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

template <typename T>
class HandleTable {
 public:
  static constexpr unsigned kSlotBits = 13;
  static constexpr unsigned kMaxSlots = (1u << kSlotBits) - 1;

  // Stores obj; returns its handle, or 0 when the table is full.
  uint16_t Add(std::unique_ptr<T> obj) {
    size_t slot;
    if (entries_.size() < kMaxSlots) {
      slot = entries_.size();
      entries_.push_back({});
    } else if (!free_.empty()) {
      slot = free_.front();
      free_.pop_front();
    } else {
      return 0;
    }
    entries_[slot].object = std::move(obj);
    return Encode(slot);
  }

  // The object of handle h, or null for 0, a freed or a stale handle.
  T* Get(uint16_t h) const {
    size_t slot;
    return Find(h, &slot) ? entries_[slot].object.get() : nullptr;
  }

  // The objects in the table.
  size_t Count() const { return entries_.size() - free_.size(); }

  // Takes the object out of the table; null when h is not valid.
  std::unique_ptr<T> Remove(uint16_t h) {
    size_t slot;
    if (!Find(h, &slot)) return nullptr;
    Entry& e = entries_[slot];
    std::unique_ptr<T> obj = std::move(e.object);
    e.generation = static_cast<uint8_t>((e.generation + 1) & 7);
    free_.push_back(slot);
    return obj;
  }

 private:
  struct Entry {
    std::unique_ptr<T> object;
    uint8_t generation = 0;
  };

  uint16_t Encode(size_t slot) const {
    return static_cast<uint16_t>((entries_[slot].generation << kSlotBits) | (slot + 1));
  }
  bool Find(uint16_t h, size_t* slot) const {
    size_t index = h & kMaxSlots;
    if (index == 0 || index > entries_.size()) return false;
    *slot = index - 1;
    const Entry& e = entries_[*slot];
    return e.object && e.generation == (h >> kSlotBits);
  }

  std::vector<Entry> entries_;
  std::deque<size_t> free_;  // freed slots, the oldest first
};
