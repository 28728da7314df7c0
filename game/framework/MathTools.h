#pragma once
// Weighted random picks over ordered (item, weight) lists. Each item owns the half-open
// stretch [a, a + w) of the range after the items before it, so list order decides who wins
// and items of weight 0 never do. Draws come from the engine's seedable generator, so a
// seeded run picks the same items.
#include <concepts>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Ostrel {

class MathTools {
 public:
  class IWeightData {
   public:
    virtual ~IWeightData() = default;
    virtual int32_t GetWeight() const = 0;
  };

  // A pointer-like reference to a weighted item (raw pointer, shared_ptr, ...).
  template <class P>
  static constexpr bool IsWeightRef = requires(const P& p) {
    { p->GetWeight() } -> std::convertible_to<int32_t>;
    static_cast<bool>(p);
  };

  // Float weights: draws r uniformly from [0, sum], both ends included. A draw on the very
  // end matches no item. Empty list or zero sum: logs "各项权重之和等于0"; the result is then
  // T{} (none, 0 or a zeroed record), as it is whenever nothing matched.
  template <class T>
  static T GetRandomIndex(const std::vector<std::pair<T, float>>& list) {
    float sum = SumOf(list);
    return PickAt(list, DrawFloat(sum));
  }

  // Int weights: the same as float weights, inclusive draw included.
  template <class T>
  static T GetRandomIndex(const std::vector<std::pair<T, int>>& list) {
    std::vector<std::pair<T, float>> asFloat;
    asFloat.reserve(list.size());
    for (const auto& [item, w] : list) asFloat.emplace_back(item, static_cast<float>(w));
    return GetRandomIndex(asFloat);
  }

  // Items carrying their own integer weight: r is drawn from [0, sum), 0 when the sum is 0.
  // Empty references are skipped.
  template <class P>
  requires IsWeightRef<P>
  static P GetRandomIndex(const std::vector<P>& list) {
    int64_t sum = 0;
    for (const P& p : list)
      if (p) sum += p->GetWeight();
    return PickAt(list, DrawInt(sum));
  }

  // The item whose stretch holds r; T{} when none does.
  template <class T>
  static T PickAt(const std::vector<std::pair<T, float>>& list, float r) {
    float a = 0.0f;
    for (const auto& [item, w] : list) {
      if (a <= r && r < a + w) return item;
      a += w;
    }
    return T{};
  }

  template <class P>
  requires IsWeightRef<P>
  static P PickAt(const std::vector<P>& list, int64_t r) {
    int64_t lower = 0;
    for (const P& p : list) {
      if (!p) continue;
      int64_t w = p->GetWeight();
      if (lower <= r && r < lower + w) return p;
      lower += w;
    }
    return P{};
  }

  // Text to float; empty (nullptr) or unparsable text gives 0.
  static float StringToFloat(const char* text);
  static float StringToFloat(std::string_view text);

 private:
  template <class T>
  static float SumOf(const std::vector<std::pair<T, float>>& list) {
    float sum = 0.0f;
    for (const auto& entry : list) sum += entry.second;
    if (sum == 0.0f) LogZeroSum();
    return sum;
  }
  static void LogZeroSum();
  // Uniform in [0, max] (max included); 0 when max <= 0.
  static float DrawFloat(float max);
  // Uniform in [0, sum); logs the zero sum and gives 0 when sum <= 0.
  static int64_t DrawInt(int64_t sum);
};

}  // namespace Ostrel
