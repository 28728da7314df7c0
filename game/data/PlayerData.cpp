/*
 * Turns a PlayerData record into JSON text and back, and guards the stored gold amount. Writing
 * runs from ToJson or AppendJson through one Writer, which fills the output string in place and
 * trims it when destroyed. Reading runs through PlayerDataFromJson: the text is trimmed and
 * parsed, then Field hands a key that is present to a typed reader, while an absent key keeps a
 * fresh record's default. A value of the wrong kind or range throws, and the whole record is
 * refused with a reason. Key names are spelled separately on both sides, so a rename must be made
 * in both.
 */
#include "game/data/PlayerData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

// Gold is kept as text and parsed anew on each call; a fraction that came in from a file is cut
// off here.
BigDecimal PlayerData::gold() const { return BigDecimal(_gold).GetIntPart(); }

// Zero is accepted. The sign is tested before the fraction is cut, so -0.5 throws instead of
// turning into 0, and the throw comes before the assignment, so the old amount stays.
void PlayerData::setGold(const BigDecimal& v) {
  if (v < BigDecimal::ZERO) throw GoldException("金币异常:" + v.ToString());
  _gold = v.GetIntPart().ToString();
}

// ---- writing ----

namespace {

// Writes straight into the output's storage: a save is thousands of short pieces, and
// std::string's per-append checks cost more than the text itself.
class Writer {
 public:
  // Starts at the current end of the string, so text already in it is kept and the JSON follows
  // it.
  explicit Writer(std::string& out) : out_(out), len_(out.size()) {}
  // While a Writer lives, the string is longer than its text, with spare bytes after len_. This
  // cut makes it valid, so the string must not be used before the Writer is gone.
  ~Writer() { out_.resize(len_); }
  // Two Writers on one string would each trim it to their own length.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Begin() {
    Put('{');
    first_ = true;
  }
  void End() {
    Put('}');
    // The enclosing object, if there is one, has already written the key that holds this one, so
    // its next key needs a comma: {"a":{"x":1},"b":2}. That is why a single flag serves all
    // depths.
    first_ = false;
  }

  // The four extra bytes are the comma, two quotes and the colon. Nothing is escaped, so a key
  // must not contain a quote, a backslash or a control character.
  void Key(std::string_view key) {
    // keys are plain identifiers
    char* p = Room(key.size() + 4);
    if (!first_) *p++ = ',';
    first_ = false;
    *p++ = '"';
    std::memcpy(p, key.data(), key.size());
    p += key.size();
    *p++ = '"';
    *p++ = ':';
    len_ = size_t(p - out_.data());
  }

  void Int(int64_t v) {
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room and its error code is not looked at.
    char* p = Room(24);
    len_ = size_t(std::to_chars(p, p + 24, v).ptr - out_.data());
  }
  void Bool(bool v) { Raw(v ? std::string_view("true") : std::string_view("false")); }
  void Float(float v) {
    // JSON has no NaN or infinity; a file holding one could not be read back.
    if (!std::isfinite(v)) v = 0.0f;
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view s(buf, size_t(r.ptr - buf));
    size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    Raw(mant);
    // Keeps whole numbers recognisable as floats: 2 becomes 2.0. The exponent is split off first
    // so that the addition lands before it: 1e+20 becomes 1.0e+20, not 1e+20.0.
    if (mant.find('.') == std::string_view::npos) Raw(".0");
    if (e != std::string_view::npos) Raw(s.substr(e));
  }
  void String(std::string_view s) {
    // At most six bytes per byte of text (\u00XX), plus the quotes.
    char* p = Room(s.size() * 6 + 2);
    *p++ = '"';
    // The bytes must be unsigned: as signed chars, UTF-8 bytes from 0x80 up would compare below
    // 0x20 and be escaped one by one. As it is they pass through unchanged.
    for (unsigned char c : s) {
      if (c >= 0x20 && c != '"' && c != '\\') {
        *p++ = char(c);
        continue;
      }
      *p++ = '\\';
      switch (c) {
        case '"':
          *p++ = '"';
          break;
        case '\\':
          *p++ = '\\';
          break;
        case '\n':
          *p++ = 'n';
          break;
        case '\r':
          *p++ = 'r';
          break;
        case '\t':
          *p++ = 't';
          break;
        case '\b':
          *p++ = 'b';
          break;
        case '\f':
          *p++ = 'f';
          break;
        // Other control bytes are written as four hex digits: 0x1F gives 00, then hex[1] and
        // hex[15], so 001f.
        default: {
          static const char* hex = "0123456789abcdef";
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = hex[c >> 4];
          *p++ = hex[c & 15];
        }
      }
    }
    *p++ = '"';
    len_ = size_t(p - out_.data());
  }
  // Writing null keeps "no value" distinct from an empty string; ReadOptString turns it back into
  // an empty optional.
  void OptString(const std::optional<std::string>& s) {
    if (s)
      String(*s);
    else
      Raw("null");
  }
  void Ints(const std::vector<int32_t>& v) {
    Put('[');
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) Put(',');
      Int(v[i]);
    }
    Put(']');
  }
  // Writes the braces and commas between elements itself, so `each` should write only keys and
  // values. An empty vector gives [] and `each` is not called.
  template <class T, class F>
  void Objects(const std::vector<T>& v, F&& each) {
    Put('[');
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) Put(',');
      Begin();
      each(v[i]);
      End();
    }
    Put(']');
  }

 private:
  // Space for `n` more bytes; answers where they go. Writers then set len_ to their end.
  char* Room(size_t n) {
    // Growing to the capacity first uses memory the caller reserved: after reserve(1024) the first
    // call resizes from 0 to at least 1024 without allocating. Later growth at least doubles the
    // size. A resize may move the storage, so a pointer from an earlier Room call must not be used
    // after a new one.
    if (len_ + n > out_.size()) out_.resize(std::max({out_.capacity(), out_.size() * 2, len_ + n + 256}));
    return out_.data() + len_;
  }
  void Put(char c) {
    *Room(1) = c;
    ++len_;
  }
  void Raw(std::string_view s) {
    // `s` must not view the output string itself, because Room may move that storage before the
    // copy.
    std::memcpy(Room(s.size()), s.data(), s.size());
    len_ += s.size();
  }

  std::string& out_;
  size_t len_;
  // True only between an opening brace and the first key after it. Array commas do not use it;
  // Ints and Objects go by the element index.
  bool first_ = true;
};

}  // namespace

// Appends without clearing `out`. The text has its right length only once `w` is destroyed on
// return.
void AppendJson(std::string& out, const PlayerData& d) {
  Writer w(out);
  w.Begin();
  w.Key("lastOfflineTime");
  w.Int(d.lastOfflineTime);
  w.Key("isSound");
  w.Bool(d.isSound);
  w.Key("isMusic");
  w.Bool(d.isMusic);
  w.Key("isVibrations");
  w.Bool(d.isVibrations);
  w.Key("levelStartTime");
  w.Int(d.levelStartTime);
  w.Key("_gold");
  // Written as a string, not a JSON number, so an amount too large for int64_t or double keeps all
  // its digits. The reader insists on a string as well.
  w.String(d._gold);
  w.Key("diamond");
  w.Int(d.diamond);
  w.Key("level");
  w.Int(d.level);
  w.Key("IsfirstEnter");
  w.Bool(d.IsfirstEnter);
  w.Key("buildDatas");
  w.Objects(d.buildDatas, [&](const BuildData& b) {
    w.Key("index");
    w.Int(b.index);
    w.Key("isUnlock");
    w.Bool(b.isUnlock);
    w.Key("lv");
    w.Int(b.lv);
    w.Key("curProductionCount");
    w.Int(b.curProductionCount);
    w.Key("unlockProductionMonos");
    w.Ints(b.unlockProductionMonos);
  });
  w.Key("upGradeDatas");
  w.Ints(d.upGradeDatas);
  w.Key("RoleDatas");
  w.Objects(d.RoleDatas, [&](const RoleData& r) {
    w.Key("PreID");
    w.Int(r.PreID);
    w.Key("index");
    w.Int(r.index);
    w.Key("isUnlock");
    w.Bool(r.isUnlock);
    w.Key("modelType");
    w.Int(static_cast<int32_t>(r.modelType));
  });
  w.Key("buildMonoDatas");
  w.Objects(d.buildMonoDatas, [&](const BuildMonoData& m) {
    w.Key("ID");
    w.Int(m.ID);
    w.Key("MagmakeTime");
    w.Float(m.MagmakeTime);
    w.Key("MagDefaultSellPrice");
    w.Float(m.MagDefaultSellPrice);
  });
  w.Key("MagAllPrice");
  w.Float(d.MagAllPrice);
  w.Key("treasureDatas");
  w.Objects(d.treasureDatas, [&](const TreasureData& t) {
    w.Key("id");
    w.Int(t.id);
    w.Key("lv");
    w.Int(t.lv);
  });
  w.Key("MaxCustomerNum");
  w.Int(d.MaxCustomerNum);
  w.Key("activeSkillData");
  // A single nested object, so it is opened and closed by hand; End leaves the comma flag set up
  // for "guides".
  w.Begin();
  w.Key("ConfigId");
  w.Int(d.activeSkillData.ConfigId);
  w.Key("OpenTime");
  w.Int(d.activeSkillData.OpenTime);
  w.Key("CdTime");
  w.Int(d.activeSkillData.CdTime);
  w.End();
  w.Key("guides");
  w.Ints(d.guides);
  w.Key("guideForceds");
  w.Ints(d.guideForceds);
  w.Key("headGuid");
  w.OptString(d.headGuid);
  w.Key("bodyGuid");
  w.OptString(d.bodyGuid);
  w.Key("handGuid");
  w.OptString(d.handGuid);
  w.Key("ownedEquipment");
  w.Objects(d.ownedEquipment, [&](const EquipmentData& e) {
    w.Key("guid");
    w.String(e.guid);
    w.Key("ID");
    w.Int(e.ID);
    w.Key("LV");
    w.Int(e.LV);
    w.Key("Previewed");
    w.Bool(e.Previewed);
    w.Key("Quality");
    w.Int(e.Quality);
  });
  w.Key("boostRemainTime");
  w.Float(d.boostRemainTime);
  w.Key("goodsDatas");
  w.Objects(d.goodsDatas, [&](const GoodsData& g) {
    w.Key("id");
    w.Int(g.id);
    w.Key("buyCount");
    w.Int(g.buyCount);
    w.Key("buyTime");
    w.Int(g.buyTime);
    w.Key("lastRefreshTime");
    w.Int(g.lastRefreshTime);
  });
  w.Key("boxDatas");
  w.Objects(d.boxDatas, [&](const BoxData& b) {
    w.Key("id");
    w.Int(b.id);
    w.Key("count");
    w.Int(b.count);
  });
  w.Key("sevenDayData");
  w.Ints(d.sevenDayData);
  w.Key("sevenDayIndex");
  w.Int(d.sevenDayIndex);
  w.Key("isOpenEventDayPage");
  w.Bool(d.isOpenEventDayPage);
  w.End();
}

std::string ToJson(const PlayerData& data) {
  std::string out;
  out.reserve(1024);
  AppendJson(out, data);
  return out;
}

// ---- reading ----

namespace {

using Json = nlohmann::json;

// Being a std::exception, it is caught by the same handler in PlayerDataFromJson as the parser's
// own errors.
struct BadRecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Does not return, so the readers can go on after their check as if the kind were right. A sample
// message: key "level" does not hold an integer in range.
[[noreturn]] void Bad(std::string_view key, std::string_view want) {
  throw BadRecord("key \"" + std::string(key) + "\" does not hold " + std::string(want));
}

// Reads `key` of `obj` through `read` when present; a missing key keeps `field`.
template <class T, class F>
void Field(const Json& obj, std::string_view key, T& field, F&& read) {
  // Only absence keeps the default. A key that is present with null still goes to its reader, and
  // ReadInt, for one, refuses it.
  auto it = obj.find(key);
  if (it != obj.end()) read(*it, key, field);
}

template <class I>
void ReadInt(const Json& j, std::string_view key, I& out) {
  // The parser stores non-negative integers as unsigned and negative ones as signed, so each gets
  // its own range test in its own type. 2147483648 is refused for an int32_t rather than wrapped,
  // and 3.0 is refused because it is a float.
  if (j.is_number_integer()) {
    if (j.is_number_unsigned()) {
      auto v = j.get<uint64_t>();
      if (v <= uint64_t(std::numeric_limits<I>::max())) {
        out = I(v);
        return;
      }
    } else {
      auto v = j.get<int64_t>();
      if (v >= std::numeric_limits<I>::min() && v <= std::numeric_limits<I>::max()) {
        out = I(v);
        return;
      }
    }
  }
  Bad(key, "an integer in range");
}

void ReadBool(const Json& j, std::string_view key, bool& out) {
  if (!j.is_boolean()) Bad(key, "true or false");
  out = j.get<bool>();
}

void ReadFloat(const Json& j, std::string_view key, float& out) {
  if (!j.is_number()) Bad(key, "a number");
  double v = j.get<double>();
  // Tested in double before narrowing: 1e39 is finite as a double but beyond float. The negated
  // form also refuses NaN, for which every comparison is false.
  if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) Bad(key, "a number in float range");
  out = static_cast<float>(v);
}

void ReadString(const Json& j, std::string_view key, std::string& out) {
  if (!j.is_string()) Bad(key, "a string");
  out = j.get<std::string>();
}

void ReadOptString(const Json& j, std::string_view key, std::optional<std::string>& out) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_string()) Bad(key, "a string or null");
  out = j.get<std::string>();
}

void ReadModelType(const Json& j, std::string_view key, ModelType& out) {
  // Goes through an int32_t so that ReadInt's checks apply, mirroring the cast made when writing.
  int32_t v = 0;
  ReadInt(j, key, v);
  out = static_cast<ModelType>(v);
}

// Repeated members of a set are kept once, in first order.
void AddOnce(std::vector<int32_t>& set, int32_t v) {
  for (int32_t x : set)
    if (x == v) return;
  set.push_back(v);
}

void ReadInts(const Json& j, std::string_view key, std::vector<int32_t>& out) {
  if (!j.is_array()) Bad(key, "an array");
  // The file's list replaces any default content instead of adding to it. Order and repeats are
  // kept.
  out.clear();
  out.reserve(j.size());
  for (const Json& e : j) {
    int32_t v = 0;
    ReadInt(e, key, v);
    out.push_back(v);
  }
}

// For lists used as sets: [3,1,3] reads as [3,1].
void ReadIntSet(const Json& j, std::string_view key, std::vector<int32_t>& out) {
  std::vector<int32_t> all;
  ReadInts(j, key, all);
  out.clear();
  for (int32_t v : all) AddOnce(out, v);
}

// Hands back the same reference, not a copy, so the check can sit inside a call.
const Json& Object(const Json& j, std::string_view key) {
  if (!j.is_object()) Bad(key, "an object");
  return j;
}

template <class T, class F>
void ReadObjects(const Json& j, std::string_view key, std::vector<T>& out, F&& one) {
  if (!j.is_array()) Bad(key, "an array");
  out.clear();
  out.reserve(j.size());
  // One element that is not an object, or holds a bad member, throws and so fails the whole
  // record; elements are not skipped.
  for (const Json& e : j) out.push_back(one(Object(e, key)));
}

BuildData ReadBuild(const Json& o) {
  BuildData b;
  Field(o, "index", b.index, ReadInt<int32_t>);
  Field(o, "isUnlock", b.isUnlock, ReadBool);
  Field(o, "lv", b.lv, ReadInt<int32_t>);
  Field(o, "curProductionCount", b.curProductionCount, ReadInt<int32_t>);
  Field(o, "unlockProductionMonos", b.unlockProductionMonos, ReadIntSet);
  return b;
}

RoleData ReadRole(const Json& o) {
  RoleData r;
  Field(o, "PreID", r.PreID, ReadInt<int32_t>);
  Field(o, "index", r.index, ReadInt<int32_t>);
  Field(o, "isUnlock", r.isUnlock, ReadBool);
  Field(o, "modelType", r.modelType, ReadModelType);
  return r;
}

BuildMonoData ReadBuildMono(const Json& o) {
  BuildMonoData m;
  Field(o, "ID", m.ID, ReadInt<int32_t>);
  Field(o, "MagmakeTime", m.MagmakeTime, ReadFloat);
  Field(o, "MagDefaultSellPrice", m.MagDefaultSellPrice, ReadFloat);
  return m;
}

TreasureData ReadTreasure(const Json& o) {
  TreasureData t;
  Field(o, "id", t.id, ReadInt<int32_t>);
  Field(o, "lv", t.lv, ReadInt<int32_t>);
  return t;
}

// Has the three-argument form Field calls, unlike the readers around it, which return one array
// element.
void ReadSkill(const Json& j, std::string_view key, ActiveSkillData& s) {
  const Json& o = Object(j, key);
  s = ActiveSkillData{};
  Field(o, "ConfigId", s.ConfigId, ReadInt<int32_t>);
  Field(o, "OpenTime", s.OpenTime, ReadInt<int64_t>);
  Field(o, "CdTime", s.CdTime, ReadInt<int64_t>);
}

EquipmentData ReadEquipment(const Json& o) {
  // Built from its guid first; a null guid reads as no guid.
  std::optional<std::string> guid;
  Field(o, "guid", guid, ReadOptString);
  EquipmentData e(guid.value_or(""));
  Field(o, "ID", e.ID, ReadInt<int32_t>);
  Field(o, "LV", e.LV, ReadInt<int32_t>);
  Field(o, "Previewed", e.Previewed, ReadBool);
  Field(o, "Quality", e.Quality, ReadInt<int32_t>);
  return e;
}

GoodsData ReadGoods(const Json& o) {
  GoodsData g;
  Field(o, "id", g.id, ReadInt<int32_t>);
  Field(o, "buyCount", g.buyCount, ReadInt<int32_t>);
  Field(o, "buyTime", g.buyTime, ReadInt<int64_t>);
  Field(o, "lastRefreshTime", g.lastRefreshTime, ReadInt<int64_t>);
  return g;
}

BoxData ReadBox(const Json& o) {
  BoxData b;
  Field(o, "id", b.id, ReadInt<int32_t>);
  Field(o, "count", b.count, ReadInt<int32_t>);
  return b;
}

// Form feed and vertical tab are not whitespace in JSON, so the parser would refuse them; trimming
// lets them pass at the ends of the text only.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<PlayerData> PlayerDataFromJson(std::string_view text, std::string* error) {
  // The byte order mark goes first, since the space trimming would stop at it.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // `error` may be null, and it is left untouched when reading succeeds.
  auto fail = [&](std::string why) -> std::optional<PlayerData> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (text.empty()) return fail("empty text");
  try {
    Json j = Json::parse(text);
    if (j.is_null()) return fail("the text is null");
    if (!j.is_object()) return fail("the text is not an object");
    // Filled locally and returned only when every field has passed, so a caller cannot receive a
    // half-read record. Keys not asked for below are ignored.
    PlayerData d;
    Field(j, "lastOfflineTime", d.lastOfflineTime, ReadInt<int64_t>);
    Field(j, "isSound", d.isSound, ReadBool);
    Field(j, "isMusic", d.isMusic, ReadBool);
    Field(j, "isVibrations", d.isVibrations, ReadBool);
    Field(j, "levelStartTime", d.levelStartTime, ReadInt<int64_t>);
    Field(j, "_gold", d._gold, ReadString);
    // Gold that is not a number would silently read as 0.
    if (!BigDecimal(d._gold).IsValid()) Bad("_gold", "a number");
    Field(j, "diamond", d.diamond, ReadInt<int32_t>);
    Field(j, "level", d.level, ReadInt<int32_t>);
    Field(j, "IsfirstEnter", d.IsfirstEnter, ReadBool);
    // The lambda fits ReadObjects, which also needs the reader for one element, to the three
    // arguments Field passes.
    Field(j, "buildDatas", d.buildDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadBuild); });
    Field(j, "upGradeDatas", d.upGradeDatas, ReadInts);
    Field(j, "RoleDatas", d.RoleDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadRole); });
    Field(j, "buildMonoDatas", d.buildMonoDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadBuildMono); });
    Field(j, "MagAllPrice", d.MagAllPrice, ReadFloat);
    Field(j, "treasureDatas", d.treasureDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadTreasure); });
    Field(j, "MaxCustomerNum", d.MaxCustomerNum, ReadInt<int32_t>);
    Field(j, "activeSkillData", d.activeSkillData, ReadSkill);
    // Read as sets, unlike upGradeDatas and sevenDayData, where repeats are kept.
    Field(j, "guides", d.guides, ReadIntSet);
    Field(j, "guideForceds", d.guideForceds, ReadIntSet);
    Field(j, "headGuid", d.headGuid, ReadOptString);
    Field(j, "bodyGuid", d.bodyGuid, ReadOptString);
    Field(j, "handGuid", d.handGuid, ReadOptString);
    Field(j, "ownedEquipment", d.ownedEquipment,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadEquipment); });
    Field(j, "boostRemainTime", d.boostRemainTime, ReadFloat);
    Field(j, "goodsDatas", d.goodsDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadGoods); });
    Field(j, "boxDatas", d.boxDatas,
          [](const Json& v, std::string_view k, auto& out) { ReadObjects(v, k, out, ReadBox); });
    Field(j, "sevenDayData", d.sevenDayData, ReadInts);
    Field(j, "sevenDayIndex", d.sevenDayIndex, ReadInt<int32_t>);
    Field(j, "isOpenEventDayPage", d.isOpenEventDayPage, ReadBool);
    return d;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
