// Colour reduction in three steps:
//   1. a histogram of the picture's colours (weighted by their pixels);
//      beyond kMaxHistogram distinct colours they are merged into 5-bit
//      cells, each keeping the mean of its colours;
//   2. median cut by variance: the box whose pixels lie farthest from their
//      mean (summed squared distance) is split across its most varying
//      channel at that channel's mean, until there are as many boxes as
//      entries; each box's mean is an entry;
//   3. k-means: every histogram colour joins its nearest entry, every entry
//      moves to the mean of its colours, until nothing moves or
//      kMeansRounds have passed.
// Distances are squared differences of red, green and blue.
#include "colour_quantiser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t kMaxHistogram = 32768;
constexpr int kMeansRounds = 8;

using Rgb = std::array<int, 3>;

struct Entry {
  Rgb colour;
  uint64_t pixels;
};

uint32_t Key(const uint8_t* p) { return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]; }

Rgb FromKey(uint32_t key) {
  return {static_cast<int>(key >> 16), static_cast<int>(key >> 8 & 0xFF), static_cast<int>(key & 0xFF)};
}

int Distance(const Rgb& a, const Rgb& b) {
  const int r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
  return r * r + g * g + bl * bl;
}

// The nearest palette entry of a colour, searched from the entries of
// about its red outwards: once the red difference alone is as large as the
// best distance found, no entry farther out can be nearer.
class NearestEntry {
 public:
  explicit NearestEntry(const std::vector<Rgb>& palette) {
    for (size_t i = 0; i < palette.size(); ++i) byRed_.push_back({palette[i], static_cast<int>(i)});
    std::sort(byRed_.begin(), byRed_.end(),
              [](const Slot& a, const Slot& b) { return a.colour[0] < b.colour[0]; });
  }

  int operator()(const Rgb& c) const {
    const auto start = std::lower_bound(byRed_.begin(), byRed_.end(), c[0],
                                        [](const Slot& s, int red) { return s.colour[0] < red; });
    int best = 0, bestDistance = INT_MAX;
    auto consider = [&](const Slot& s) {
      const int d = Distance(s.colour, c);
      if (d < bestDistance || (d == bestDistance && s.index < best)) best = s.index, bestDistance = d;
    };
    for (auto it = start; it != byRed_.end(); ++it) {
      const int dr = it->colour[0] - c[0];
      if (dr * dr > bestDistance) break;
      consider(*it);
    }
    for (auto it = start; it != byRed_.begin();) {
      --it;
      const int dr = c[0] - it->colour[0];
      if (dr * dr > bestDistance) break;
      consider(*it);
    }
    return best;
  }

 private:
  struct Slot {
    Rgb colour;
    int index;
  };
  std::vector<Slot> byRed_;
};

// A direct-mapped memory of the index each colour got: most pictures
// repeat a few colours many times, and a lookup here costs less than any
// search.
class IndexCache {
 public:
  IndexCache() : keys_(kSlots, kEmpty), indexes_(kSlots) {}

  // The index of key, computing it with find on a miss.
  template <typename Find>
  int Get(uint32_t key, Find find) {
    const size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    if (keys_[slot] != key) {
      keys_[slot] = key;
      indexes_[slot] = static_cast<uint8_t>(find());
    }
    return indexes_[slot];
  }

 private:
  static constexpr int kSlotBits = 18;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no colour: keys have 24 bits
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> indexes_;
};

std::vector<Entry> Histogram(const TrueColourPicture& picture) {
  std::vector<uint32_t> keys;
  keys.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.rgb + y * picture.stride;
    for (int32_t x = 0; x < picture.width; ++x) keys.push_back(Key(row + 3 * x));
  }
  std::sort(keys.begin(), keys.end());
  std::vector<Entry> entries;
  for (size_t i = 0; i < keys.size();) {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    entries.push_back({FromKey(keys[i]), j - i});
    i = j;
  }
  if (entries.size() > kMaxHistogram) {
    // Cells of 5 bits a channel, each the mean of its colours.
    std::vector<std::array<uint64_t, 4>> cells(1 << 15);
    for (const Entry& e : entries) {
      const Rgb& c = e.colour;
      auto& cell = cells[(c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3)];
      for (int k = 0; k < 3; ++k) cell[k] += e.pixels * static_cast<uint64_t>(c[k]);
      cell[3] += e.pixels;
    }
    entries.clear();
    for (const auto& cell : cells)
      if (cell[3])
        entries.push_back({{static_cast<int>(cell[0] / cell[3]), static_cast<int>(cell[1] / cell[3]),
                            static_cast<int>(cell[2] / cell[3])},
                           cell[3]});
  }
  return entries;
}

struct Box {
  size_t begin, end;  // histogram entries
  uint64_t pixels;
  double error;       // the pixels' squared distance from their mean
  int axis;           // the channel that varies most
  double mean;        // that channel's mean
};

Box MakeBox(const std::vector<Entry>& h, size_t begin, size_t end) {
  Box box{begin, end, 0, 0, 0, 0};
  double sum[3] = {}, squares[3] = {};
  for (size_t i = begin; i < end; ++i) {
    box.pixels += h[i].pixels;
    for (int k = 0; k < 3; ++k) {
      const double v = h[i].colour[k];
      sum[k] += h[i].pixels * v;
      squares[k] += h[i].pixels * v * v;
    }
  }
  double widest = -1;
  for (int k = 0; k < 3; ++k) {
    const double variance = squares[k] - sum[k] * sum[k] / static_cast<double>(box.pixels);
    box.error += variance;
    if (variance > widest) widest = variance, box.axis = k, box.mean = sum[k] / static_cast<double>(box.pixels);
  }
  return box;
}

// Splits the box of the largest error along its most varying channel at
// that channel's mean, until there are as many boxes as colours.
std::vector<Rgb> MedianCut(std::vector<Entry>& h, int colours) {
  std::vector<Box> boxes{MakeBox(h, 0, h.size())};
  while (static_cast<int>(boxes.size()) < colours) {
    Box* worst = nullptr;
    for (Box& b : boxes)
      if (b.end - b.begin > 1 && b.error > 0 && (!worst || b.error > worst->error)) worst = &b;
    if (!worst) break;
    const Box box = *worst;
    const int axis = box.axis;
    const auto first = h.begin() + static_cast<ptrdiff_t>(box.begin);
    const auto last = h.begin() + static_cast<ptrdiff_t>(box.end);
    std::sort(first, last, [axis](const Entry& a, const Entry& b) { return a.colour[axis] < b.colour[axis]; });
    size_t cut = static_cast<size_t>(
        std::partition_point(first, last, [&](const Entry& e) { return e.colour[axis] <= box.mean; }) - h.begin());
    cut = std::clamp(cut, box.begin + 1, box.end - 1);
    *worst = MakeBox(h, box.begin, cut);
    boxes.push_back(MakeBox(h, cut, box.end));
  }
  std::vector<Rgb> palette;
  for (const Box& b : boxes) {
    std::array<uint64_t, 3> sum{};
    for (size_t i = b.begin; i < b.end; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += h[i].pixels * static_cast<uint64_t>(h[i].colour[k]);
    palette.push_back({static_cast<int>(sum[0] / b.pixels), static_cast<int>(sum[1] / b.pixels),
                       static_cast<int>(sum[2] / b.pixels)});
  }
  return palette;
}

void Refine(const std::vector<Entry>& h, std::vector<Rgb>& palette) {
  std::vector<int> owner(h.size(), -1);
  for (int round = 0; round < kMeansRounds; ++round) {
    bool moved = false;
    std::vector<std::array<uint64_t, 4>> sums(palette.size());
    const NearestEntry nearest(palette);
    for (size_t i = 0; i < h.size(); ++i) {
      const int n = nearest(h[i].colour);
      moved |= n != owner[i];
      owner[i] = n;
      for (int k = 0; k < 3; ++k) sums[n][k] += h[i].pixels * static_cast<uint64_t>(h[i].colour[k]);
      sums[n][3] += h[i].pixels;
    }
    if (!moved) break;
    for (size_t j = 0; j < palette.size(); ++j)
      if (sums[j][3])  // an entry no colour is nearest to keeps its place
        for (int k = 0; k < 3; ++k)
          palette[j][k] = static_cast<int>((sums[j][k] + sums[j][3] / 2) / sums[j][3]);
  }
}

// The picture's colours in the order they first appear; false when there
// are more than maxColours.
bool ExactColours(const TrueColourPicture& picture, int maxColours, std::vector<Rgb>& palette) {
  std::unordered_map<uint32_t, int> index;
  IndexCache cache;
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.rgb + y * picture.stride;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t key = Key(row + 3 * x);
      bool fits = true;
      cache.Get(key, [&] {
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        if (static_cast<int>(palette.size()) == maxColours) {
          fits = false;
          return 0;
        }
        index.emplace(key, static_cast<int>(palette.size()));
        palette.push_back(FromKey(key));
        return static_cast<int>(palette.size()) - 1;
      });
      if (!fits) return false;
    }
  }
  return true;
}

// Each pixel's nearest entry.
void MapNearest(const TrueColourPicture& picture, const std::vector<Rgb>& palette, uint8_t* out,
                ptrdiff_t outStride) {
  const NearestEntry nearest(palette);
  IndexCache cache;
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.rgb + y * picture.stride;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t key = Key(row + 3 * x);
      out[y * outStride + x] = static_cast<uint8_t>(cache.Get(key, [&] { return nearest(FromKey(key)); }));
    }
  }
}

// Floyd–Steinberg: 7/16 of a pixel's error to the right, 3/16, 5/16 and
// 1/16 to the lower left, below and lower right.
void MapDithered(const TrueColourPicture& picture, const std::vector<Rgb>& palette, uint8_t* out,
                 ptrdiff_t outStride) {
  const size_t w = static_cast<size_t>(picture.width);
  const NearestEntry nearest(palette);
  IndexCache cache;
  std::vector<Rgb> error(w + 2), next(w + 2);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.rgb + y * picture.stride;
    std::fill(next.begin(), next.end(), Rgb{});
    for (size_t x = 0; x < w; ++x) {
      Rgb c;
      for (int k = 0; k < 3; ++k) c[k] = std::clamp(row[3 * x + k] + error[x + 1][k] / 16, 0, 255);
      const uint32_t key = static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
      const int chosenIndex = cache.Get(key, [&] { return nearest(c); });
      const Rgb& chosen = palette[chosenIndex];
      out[y * outStride + static_cast<ptrdiff_t>(x)] = static_cast<uint8_t>(chosenIndex);
      for (int k = 0; k < 3; ++k) {
        const int e = c[k] - chosen[k];
        error[x + 2][k] += 7 * e;
        next[x][k] += 3 * e;
        next[x + 1][k] += 5 * e;
        next[x + 2][k] += e;
      }
    }
    std::swap(error, next);
  }
}

}  // namespace

int CountTrueColours(const TrueColourPicture& picture, int limit) {
  std::vector<Rgb> palette;
  try {
    if (!ExactColours(picture, limit, palette)) return limit + 1;
  } catch (const std::bad_alloc&) {
    return limit + 1;
  }
  return static_cast<int>(palette.size());
}

int QuantiseColours(const TrueColourPicture& picture, int maxColours, bool dither,
                    uint8_t palette[256][3], uint8_t* out, ptrdiff_t outStride) {
  maxColours = std::clamp(maxColours, 2, 256);
  try {
    std::vector<Rgb> chosen;
    if (ExactColours(picture, maxColours, chosen)) {
      MapNearest(picture, chosen, out, outStride);
    } else {
      std::vector<Entry> histogram = Histogram(picture);
      chosen = MedianCut(histogram, maxColours);
      Refine(histogram, chosen);
      if (dither)
        MapDithered(picture, chosen, out, outStride);
      else
        MapNearest(picture, chosen, out, outStride);
    }
    for (size_t i = 0; i < chosen.size(); ++i)
      for (int k = 0; k < 3; ++k) palette[i][k] = static_cast<uint8_t>(chosen[i][k]);
    return static_cast<int>(chosen.size());
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
