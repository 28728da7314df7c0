/*
 * Builds a Detour navigation mesh from floor triangles and obstacles with Recast, stores it as a
 * bake, and answers nearest-point and path queries on it. BuildData makes the mesh bytes; Build
 * loads them at once through FromData, while Bake packs them behind the input they came from.
 * FromBaked loads such a pack only if its stored input equals the current one byte for byte, which
 * skips the costly build. Path queries go through a cache of past trips before they reach Detour.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace engine::nav {
namespace {

// BuildData sets this flag on walkable polygons and the query filters ask for it, so the two sides
// must agree.
constexpr unsigned short kWalkFlag = 1;
// A route over more polygons than this is cut short, no longer ends on the goal's polygon, and so
// counts as not reachable in Search.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 512;
// Size of the query's node pool. A search that runs out of nodes yields a partial path, which
// Search turns down.
constexpr int kQueryNodes = 4096;

// Owns the Recast intermediates of one build.
struct RecastBuild {
  // Recast's own logging and timers are off; BuildData reports failures itself, with the label.
  rcContext ctx{false};
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  // The Recast free functions accept null, so BuildData can return after any stage and release
  // just what was made.
  ~RecastBuild() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Detour's mesh bytes, allocated with dtAlloc; freed unless handed on.
struct MeshData {
  unsigned char* bytes = nullptr;
  int size = 0;
  MeshData() = default;
  // A copy would free the same bytes twice.
  MeshData(const MeshData&) = delete;
  MeshData& operator=(const MeshData&) = delete;
  ~MeshData() { dtFree(bytes); }
  // Leaves `size` as it was; the destructor then has nothing to free.
  unsigned char* Release() { return std::exchange(bytes, nullptr); }
};

bool BuildData(const NavInput& input, const std::string& label, MeshData& out);

// A bake: the magic, the input's and the mesh's byte counts, a checksum of the mesh bytes
// (Detour trusts what it is given), then the bytes. Floats are kept as their bits, in the
// machine's order (little-endian on every target).
static_assert(std::endian::native == std::endian::little);
// SplitBake refuses data that starts otherwise, so changing this text turns away every bake made
// before.
constexpr std::string_view kBakeMagic = "DINERNAV1";

void PutWord(std::string& out, uint32_t w) { out.append(reinterpret_cast<const char*>(&w), sizeof w); }

// The multiplication is meant to wrap at 32 bits.
uint32_t Checksum(std::string_view bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}
void PutFloat(std::string& out, float f) { PutWord(out, std::bit_cast<uint32_t>(f)); }

// Writes settings, floor and obstacles in a fixed order. BakedInput reads the same order back and
// FromBaked compares these bytes, so a new field has to be added to both this and BakedInput. A
// floor point takes 12 bytes and an obstacle 56: four corners of 12 and two heights of 4. The
// comparison is of bits, so 0 and -0 count as different input.
std::string InputBytes(const NavInput& in) {
  std::string out;
  out.reserve(32 + in.floorTriangles.size() * 12 + in.obstacles.size() * 56);
  for (float f :
       {in.settings.agentRadius, in.settings.agentHeight, in.settings.maxClimb, in.settings.cellSize})
    PutFloat(out, f);
  PutWord(out, uint32_t(in.floorTriangles.size()));
  for (const Point3& p : in.floorTriangles)
    for (float f : {p.x, p.y, p.z}) PutFloat(out, f);
  PutWord(out, uint32_t(in.obstacles.size()));
  for (const NavObstacle& o : in.obstacles) {
    for (const Point3& p : o.corners)
      for (float f : {p.x, p.y, p.z}) PutFloat(out, f);
    PutFloat(out, o.minY);
    PutFloat(out, o.maxY);
  }
  return out;
}

// Reads words off the front of `bytes`; false once they run out.
struct WordReader {
  std::string_view bytes;
  bool Word(uint32_t& w) {
    if (bytes.size() < sizeof w) return false;
    // Copied rather than cast, because the words follow a 9-byte magic and need not be aligned.
    std::memcpy(&w, bytes.data(), sizeof w);
    bytes.remove_prefix(sizeof w);
    return true;
  }
  bool Float(float& f) {
    uint32_t w = 0;
    if (!Word(w)) return false;
    f = std::bit_cast<float>(w);
    return true;
  }
  // The && chain reads x, y and z in the order they were written and stops at the first shortage.
  bool Point(Point3& p) { return Float(p.x) && Float(p.y) && Float(p.z); }
};

// The input and mesh parts of a bake; false when `baked` is not one.
bool SplitBake(std::string_view baked, std::string_view& input, std::string_view& mesh) {
  if (!baked.starts_with(kBakeMagic)) return false;
  WordReader r{baked.substr(kBakeMagic.size())};
  uint32_t inputSize = 0, meshSize = 0, sum = 0;
  // The sizes must account for every remaining byte, neither fewer nor more. Adding as size_t
  // keeps two large 32-bit counts from wrapping to a small sum where size_t is 64 bits wide.
  if (!r.Word(inputSize) || !r.Word(meshSize) || !r.Word(sum) ||
      r.bytes.size() != size_t(inputSize) + meshSize)
    return false;
  // Both views point into `baked` and live no longer than its storage. They are set before the
  // checksum is tested, so they count only when the answer is true.
  input = r.bytes.substr(0, inputSize);
  mesh = r.bytes.substr(inputSize);
  return meshSize > 0 && Checksum(mesh) == sum;
}

}  // namespace

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
  // The query holds a pointer to the mesh, so it goes first. Freeing the mesh also frees the tile
  // bytes, which FromData handed over. Either pointer may still be null after a failed load.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMesh> NavMesh::Build(const NavInput& input, const std::string& label) {
  MeshData data;
  if (!BuildData(input, label, data)) return nullptr;
  const int size = data.size;
  // FromData takes ownership whether it succeeds or not, so the bytes must be released from `data`
  // here.
  return FromData(data.Release(), size, label);
}

// Answers an empty string when the build fails. With one floor triangle and no obstacles the input
// part is 16 + 4 + 36 + 4 = 60 bytes, so the mesh starts at 9 + 12 + 60 = 81.
std::string NavMesh::Bake(const NavInput& input, const std::string& label) {
  MeshData data;
  if (!BuildData(input, label, data)) return {};
  const std::string in = InputBytes(input);
  std::string out(kBakeMagic);
  const std::string_view mesh(reinterpret_cast<const char*>(data.bytes), size_t(data.size));
  PutWord(out, uint32_t(in.size()));
  PutWord(out, uint32_t(mesh.size()));
  PutWord(out, Checksum(mesh));
  out += in;
  out += mesh;
  return out;
}

std::shared_ptr<NavMesh> NavMesh::FromBaked(std::string_view baked, const NavInput& input,
                                            const std::string& label) {
  std::string_view in, mesh;
  // Any change in settings, floor or obstacles since the bake makes the bytes differ, and the
  // caller gets null instead of an outdated mesh.
  if (!SplitBake(baked, in, mesh) || in != InputBytes(input)) return nullptr;
  // Detour will free this block with dtFree, so it has to come from dtAlloc; `baked` itself stays
  // with the caller.
  auto* data = static_cast<unsigned char*>(dtAlloc(int(mesh.size()), DT_ALLOC_PERM));
  if (!data) return nullptr;
  std::memcpy(data, mesh.data(), mesh.size());
  return FromData(data, int(mesh.size()), label);
}

// Recovers the input a bake was made from. The checksum covers only the mesh part, so the input is
// checked by its structure: counts must fit the bytes left, and nothing may remain at the end.
std::optional<NavInput> NavMesh::BakedInput(std::string_view baked) {
  std::string_view in, mesh;
  if (!SplitBake(baked, in, mesh)) return std::nullopt;
  WordReader r{in};
  NavInput out;
  NavSettings& s = out.settings;
  uint32_t n = 0;
  // The count is held against the bytes left before the resize, so a damaged count cannot ask for
  // a huge allocation: 120 bytes left allow at most 10 points.
  if (!r.Float(s.agentRadius) || !r.Float(s.agentHeight) || !r.Float(s.maxClimb) || !r.Float(s.cellSize) ||
      !r.Word(n) || n > r.bytes.size() / 12)
    return std::nullopt;
  out.floorTriangles.resize(n);
  for (Point3& p : out.floorTriangles)
    if (!r.Point(p)) return std::nullopt;
  if (!r.Word(n) || n > r.bytes.size() / 56) return std::nullopt;
  out.obstacles.resize(n);
  for (NavObstacle& o : out.obstacles) {
    for (Point3& p : o.corners)
      if (!r.Point(p)) return std::nullopt;
    if (!r.Float(o.minY) || !r.Float(o.maxY)) return std::nullopt;
  }
  if (!r.bytes.empty()) return std::nullopt;
  return out;
}

namespace {

// Runs the Recast stages in their fixed order, each fed by the one before: heightfield, compact
// heightfield, regions, contours, polygons, detail mesh, then Detour's packed form. `out` is
// filled only by the last step; each earlier failure logs the label and returns false.
bool BuildData(const NavInput& input, const std::string& label, MeshData& out) {
  const NavSettings& s = input.settings;
  // Points beyond the last full triangle are ignored: 7 points make 2 triangles.
  const size_t triCount = input.floorTriangles.size() / 3;
  if (triCount == 0) {
    Log::Warning("navigation of {}: no walkable floor", label);
    return false;
  }
  // Written as negated comparisons so that NaN fails too. The sum is finite only if all four
  // settings are, which also catches infinities.
  if (!(s.cellSize > 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) || !(s.maxClimb >= 0.0f) ||
      !std::isfinite(s.cellSize + s.agentHeight + s.agentRadius + s.maxClimb)) {
    Log::Error("navigation of {}: bad settings", label);
    return false;
  }

  std::vector<float> verts;
  verts.reserve(triCount * 9);
  float bmin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float bmax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (size_t i = 0; i < triCount * 3; ++i) {
    const Point3& p = input.floorTriangles[i];
    if (!Finite(p)) {
      Log::Error("navigation of {}: floor vertex is not a finite number", label);
      return false;
    }
    const float v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      verts.push_back(v[a]);
      bmin[a] = std::min(bmin[a], v[a]);
      bmax[a] = std::max(bmax[a], v[a]);
    }
  }
  // Leaves room for an agent standing on the highest floor, and a little slack under the lowest
  // one.
  bmax[1] += s.agentHeight;
  bmin[1] -= s.cellSize;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  // Heights are measured in steps of half a cell, and not below 0.01. The agent's height and
  // radius round up and its climb rounds down, so rounding errs toward more clearance. With cells
  // of 0.25 the step is 0.125: a height of 2 becomes 16 steps, a climb of 0.4 becomes 3 and a
  // radius of 0.6 becomes 3 cells.
  cfg.ch = std::max(0.01f, s.cellSize * 0.5f);
  cfg.walkableSlopeAngle = 45.0f;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Both areas are in cells, so they shrink with the cell size: at 0.25 an isolated region under
  // 64 cells, or 4 square units, is dropped.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // The most vertices Detour allows in a polygon; it refuses mesh data made with more.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Detour keeps vertices as 16-bit cell coordinates.
  if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 8000 || cfg.height > 8000) {
    Log::Error("navigation of {}: floor of {}x{} cells is out of range", label, cfg.width, cfg.height);
    return false;
  }

  RecastBuild b;
  const int nt = static_cast<int>(triCount);
  std::vector<int> tris(triCount * 3);
  // The floor is a plain triangle list without shared vertices, so the indices just count up.
  for (size_t i = 0; i < tris.size(); ++i) tris[i] = static_cast<int>(i);
  std::vector<unsigned char> areas(triCount, 0);
  // Floors are walkable whichever way their triangles wind.
  std::fill(areas.begin(), areas.end(), RC_WALKABLE_AREA);

  b.hf = rcAllocHeightfield();
  if (!b.hf ||
      !rcCreateHeightfield(&b.ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
      !rcRasterizeTriangles(&b.ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                            areas.data(), nt, *b.hf, cfg.walkableClimb)) {
    Log::Error("navigation of {}: rasterising the floor failed", label);
    return false;
  }
  // The filters change which spans are walkable, and the compact heightfield takes over only
  // walkable ones, so they must run before it. Low steps are accepted first; ledges and places
  // without headroom are then removed.
  rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.hf);
  rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
  rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.hf);

  b.chf = rcAllocCompactHeightfield();
  if (!b.chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf)) {
    Log::Error("navigation of {}: building the compact heightfield failed", label);
    return false;
  }
  // Obstacles are cut out before erosion so agents also keep their radius from them.
  for (const NavObstacle& o : input.obstacles) {
    float poly[12];
    bool ok = std::isfinite(o.minY) && std::isfinite(o.maxY);
    for (int i = 0; i < 4; ++i) {
      ok = ok && Finite(o.corners[i]);
      poly[i * 3 + 0] = o.corners[i].x;
      poly[i * 3 + 1] = o.minY;
      poly[i * 3 + 2] = o.corners[i].z;
    }
    // A bad obstacle is left out and the build goes on, whereas a bad floor vertex ends it.
    if (!ok) {
      Log::Error("navigation of {}: obstacle with a non-finite corner skipped", label);
      continue;
    }
    // The cut starts two height steps below the obstacle, so floor rounded to a nearby step is
    // still caught, and is at least one step tall above its base. With steps of 0.125, a flat
    // obstacle at height 0 cuts from -0.25 to 0.125.
    rcMarkConvexPolyArea(&b.ctx, poly, 4, o.minY - cfg.ch * 2.0f, std::max(o.maxY, o.minY + cfg.ch),
                         RC_NULL_AREA, *b.chf);
  }
  // Monotone partitioning skips the distance field, the costliest step of a build.
  if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf) ||
      !rcBuildRegionsMonotone(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    Log::Error("navigation of {}: building regions failed", label);
    return false;
  }
  b.cset = rcAllocContourSet();
  if (!b.cset || !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
    Log::Error("navigation of {}: building contours failed", label);
    return false;
  }
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
    Log::Error("navigation of {}: building polygons failed", label);
    return false;
  }
  // The detail mesh adds height samples inside the polygons, so points found on it follow the
  // floor more closely.
  b.dmesh = rcAllocPolyMeshDetail();
  if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *b.dmesh)) {
    Log::Error("navigation of {}: building the detail mesh failed", label);
    return false;
  }
  // Recast counts an empty result as success but Detour refuses it, so this case gets its own
  // message, as a warning.
  if (b.pmesh->npolys == 0) {
    Log::Warning("navigation of {}: no walkable area is left after obstacles and clearance", label);
    return false;
  }
  // Recast leaves the flags at zero, and a polygon without the walk flag is skipped by the query
  // filters; without this loop no point or path would be found.
  for (int i = 0; i < b.pmesh->npolys; ++i)
    b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  // These are borrowed pointers into `b`, which must stay alive until dtCreateNavMeshData has
  // copied everything into its own block. Fields not set here stay zero, so there are no off-mesh
  // links.
  dtNavMeshCreateParams params{};
  params.verts = b.pmesh->verts;
  params.vertCount = b.pmesh->nverts;
  params.polys = b.pmesh->polys;
  params.polyAreas = b.pmesh->areas;
  params.polyFlags = b.pmesh->flags;
  params.polyCount = b.pmesh->npolys;
  params.nvp = b.pmesh->nvp;
  params.detailMeshes = b.dmesh->meshes;
  params.detailVerts = b.dmesh->verts;
  params.detailVertsCount = b.dmesh->nverts;
  params.detailTris = b.dmesh->tris;
  params.detailTriCount = b.dmesh->ntris;
  // Detour wants the agent's sizes in world units here, not the cell counts kept in `cfg`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, b.pmesh->bmin);
  rcVcopy(params.bmax, b.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The bounding-volume tree speeds up the search for polygons near a point.
  params.buildBvTree = true;

  if (!dtCreateNavMeshData(&params, &out.bytes, &out.size)) {
    Log::Error("navigation of {}: Detour refused the mesh data", label);
    return false;
  }
  return true;
}

}  // namespace

// Owns `data` from the call on. If the mesh does not accept it, it is freed here; once accepted,
// DT_TILE_FREE_DATA makes the mesh free it. That is why the query's failure path must not free it
// again: dropping `nav` releases the mesh and the bytes with it.
std::shared_ptr<NavMesh> NavMesh::FromData(unsigned char* data, int dataSize, const std::string& label) {
  std::shared_ptr<NavMesh> nav(new NavMesh());
  nav->mesh_ = dtAllocNavMesh();
  if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    Log::Error("navigation of {}: Detour could not load the mesh", label);
    return nullptr;
  }
  nav->query_ = dtAllocNavMeshQuery();
  if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, kQueryNodes))) {
    Log::Error("navigation of {}: Detour could not make a query", label);
    return nullptr;
  }
  return nav;
}

int NavMesh::PolygonCount() const {
  const dtNavMesh* m = mesh_;
  // A mesh initialised straight from one block of data has a single tile, number 0.
  const dtMeshTile* tile = m ? m->getTile(0) : nullptr;
  return tile && tile->header ? tile->header->polyCount : 0;
}

// Looks within searchExtent on each side of `p`. `out` is written only on success, which
// NavAgent::Warp relies on to keep the point it was given.
bool NavMesh::NearestPoint(Point3 p, Point3& out) const {
  if (!Finite(p)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  const float pos[3] = {p.x, p.y, p.z};
  const float ext[3] = {searchExtent.x, searchExtent.y, searchExtent.z};
  dtPolyRef ref = 0;
  float nearest[3];
  // Finding nothing in the box is still a success to Detour, with a zero reference, so both must
  // be tested.
  if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter, &ref, nearest)) || ref == 0) return false;
  out = {nearest[0], nearest[1], nearest[2]};
  return true;
}

// Gives an empty list when there is no path; the overload with a bool avoids a new vector per
// call.
std::vector<Point3> NavMesh::FindPath(Point3 start, Point3 end) const {
  std::vector<Point3> corners;
  FindPath(start, end, corners);
  return corners;
}

size_t NavMesh::TripHash::operator()(const TripKey& k) const {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t v : k) h = (h ^ v) * 1099511628211ull;
  // Folds the high bits into the low ones, which a hash table may use alone to pick its bucket.
  return static_cast<size_t>(h ^ (h >> 29));
}

// Answers repeated trips from trips_ and searches only for new ones; failed trips are remembered
// as well. Although const, it changes the cache and uses the shared query, so calls on one mesh
// must not overlap.
bool NavMesh::FindPath(Point3 start, Point3 end, std::vector<Point3>& corners) const {
  TripKey key;
  const float parts[9] = {start.x, start.y,        start.z,        end.x,         end.y,
                          end.z,   searchExtent.x, searchExtent.y, searchExtent.z};
  // The key is the exact bits of both ends and the search extent. The slightest move is a new
  // trip, and changing searchExtent cannot bring back an answer found with the old one.
  std::memcpy(key.data(), parts, sizeof parts);
  if (auto it = trips_.find(key); it != trips_.end()) {
    // Assigning reuses the storage the caller's vector already has.
    corners.assign(it->second.corners.begin(), it->second.corners.end());
    return it->second.found;
  }
  const bool found = Search(start, end, corners);
  // The whole cache is dropped when full, which bounds its memory without tracking which trips are
  // old.
  if (trips_.size() >= kMaxTrips) trips_.clear();
  trips_.emplace(key, Trip{found, corners});
  return found;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it tight into
// corners. The list is cleared first and filled last, so every false answer leaves it empty.
bool NavMesh::Search(Point3 start, Point3 end, std::vector<Point3>& corners) const {
  corners.clear();
  if (!Finite(start) || !Finite(end)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  const float ext[3] = {searchExtent.x, searchExtent.y, searchExtent.z};
  const float sp[3] = {start.x, start.y, start.z};
  const float ep[3] = {end.x, end.y, end.z};
  dtPolyRef startRef = 0, endRef = 0;
  float ns[3], ne[3];
  if (dtStatusFailed(query_->findNearestPoly(sp, ext, &filter, &startRef, ns)) || startRef == 0) return false;
  if (dtStatusFailed(query_->findNearestPoly(ep, ext, &filter, &endRef, ne)) || endRef == 0) return false;

  dtPolyRef path[kMaxPathPolys];
  int pathCount = 0;
  if (dtStatusFailed(query_->findPath(startRef, endRef, ns, ne, &filter, path, &pathCount, kMaxPathPolys)) ||
      pathCount == 0)
    return false;
  // A partial path ends short of the goal: the goal is not reachable.
  if (path[pathCount - 1] != endRef) return false;

  float straight[kMaxCorners * 3];
  int count = 0;
  // The corners run from the snapped start to the snapped goal, both included, which is why
  // NavAgent skips the first. The two null arguments are optional outputs not needed here.
  if (dtStatusFailed(query_->findStraightPath(ns, ne, path, pathCount, straight, nullptr, nullptr, &count,
                                              kMaxCorners)) ||
      count == 0)
    return false;
  corners.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return true;
}

}  // namespace engine::nav
