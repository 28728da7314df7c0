/*
 * Times BigDecimal arithmetic and the gold text at a short and a very long length. Operands are
 * built from fixed seeds before the timed loop, so each run works on the same digits.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "game/numbers/BigDecimal.h"

namespace {

// A value with `intDigits` digits before the point and two after, as gold amounts grow.
BigDecimal Digits(size_t intDigits, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, 9);
  // The first digit is 1 to 9 (a draw of 9 wraps to 1), so no leading zero shortens the number and
  // a divisor is never zero.
  std::string s(1, static_cast<char>('1' + d(rng) % 9));
  while (s.size() < intDigits) s += static_cast<char>('0' + d(rng));
  s += ".25";
  return BigDecimal(s);
}

template <char Op>
void BM_Arithmetic(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  // The second operand is a quarter shorter: 15 integer digits against 20, or 1500 against 2000.
  const BigDecimal a = Digits(n, 1), b = Digits(n - n / 4, 2);
  for (auto _ : state) {
    BigDecimal r = Op == '+' ? a + b : Op == '*' ? a * b : a / b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Arithmetic<'+'>)->Name("BigDecimal_Add")->Arg(20)->Arg(2000);
BENCHMARK(BM_Arithmetic<'*'>)->Name("BigDecimal_Mul")->Arg(20)->Arg(2000);
BENCHMARK(BM_Arithmetic<'/'>)->Name("BigDecimal_Div")->Arg(20)->Arg(2000);

void BM_GoldText(benchmark::State& state) {
  const BigDecimal n("1" + std::string(static_cast<size_t>(state.range(0)), '0'));
  for (auto _ : state) {
    std::string text = GetGameGoldText(n);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_GoldText)->Name("GetGameGoldText_Pow10")->Arg(15)->Arg(2000);

}  // namespace
