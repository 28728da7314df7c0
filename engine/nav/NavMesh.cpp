#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::nav {
namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 512;
constexpr int kQueryNodes = 4096;

// Owns the Recast intermediates of one build.
struct RecastBuild {
  rcContext ctx{false};
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastBuild() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMesh> NavMesh::Build(const NavInput& input, const std::string& label) {
  const NavSettings& s = input.settings;
  const size_t triCount = input.floorTriangles.size() / 3;
  if (triCount == 0) {
    Log::Warning("navigation of {}: no walkable floor", label);
    return nullptr;
  }
  if (!(s.cellSize > 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f) || !(s.maxClimb >= 0.0f) ||
      !std::isfinite(s.cellSize + s.agentHeight + s.agentRadius + s.maxClimb)) {
    Log::Error("navigation of {}: bad settings", label);
    return nullptr;
  }

  std::vector<float> verts;
  verts.reserve(triCount * 9);
  float bmin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float bmax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (size_t i = 0; i < triCount * 3; ++i) {
    const Point3& p = input.floorTriangles[i];
    if (!Finite(p)) {
      Log::Error("navigation of {}: floor vertex is not a finite number", label);
      return nullptr;
    }
    const float v[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      verts.push_back(v[a]);
      bmin[a] = std::min(bmin[a], v[a]);
      bmax[a] = std::max(bmax[a], v[a]);
    }
  }
  bmax[1] += s.agentHeight;
  bmin[1] -= s.cellSize;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = std::max(0.01f, s.cellSize * 0.5f);
  cfg.walkableSlopeAngle = 45.0f;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Detour keeps vertices as 16-bit cell coordinates.
  if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 8000 || cfg.height > 8000) {
    Log::Error("navigation of {}: floor of {}x{} cells is out of range", label, cfg.width, cfg.height);
    return nullptr;
  }

  RecastBuild b;
  const int nt = static_cast<int>(triCount);
  std::vector<int> tris(triCount * 3);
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
    return nullptr;
  }
  rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.hf);
  rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
  rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.hf);

  b.chf = rcAllocCompactHeightfield();
  if (!b.chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf)) {
    Log::Error("navigation of {}: building the compact heightfield failed", label);
    return nullptr;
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
    if (!ok) {
      Log::Error("navigation of {}: obstacle with a non-finite corner skipped", label);
      continue;
    }
    rcMarkConvexPolyArea(&b.ctx, poly, 4, o.minY - cfg.ch * 2.0f, std::max(o.maxY, o.minY + cfg.ch),
                         RC_NULL_AREA, *b.chf);
  }
  // Monotone partitioning skips the distance field, the costliest step of a build.
  if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf) ||
      !rcBuildRegionsMonotone(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    Log::Error("navigation of {}: building regions failed", label);
    return nullptr;
  }
  b.cset = rcAllocContourSet();
  if (!b.cset || !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
    Log::Error("navigation of {}: building contours failed", label);
    return nullptr;
  }
  b.pmesh = rcAllocPolyMesh();
  if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
    Log::Error("navigation of {}: building polygons failed", label);
    return nullptr;
  }
  b.dmesh = rcAllocPolyMeshDetail();
  if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *b.dmesh)) {
    Log::Error("navigation of {}: building the detail mesh failed", label);
    return nullptr;
  }
  if (b.pmesh->npolys == 0) {
    Log::Warning("navigation of {}: no walkable area is left after obstacles and clearance", label);
    return nullptr;
  }
  for (int i = 0; i < b.pmesh->npolys; ++i)
    b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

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
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, b.pmesh->bmin);
  rcVcopy(params.bmax, b.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    Log::Error("navigation of {}: Detour refused the mesh data", label);
    return nullptr;
  }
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
  const dtMeshTile* tile = m ? m->getTile(0) : nullptr;
  return tile && tile->header ? tile->header->polyCount : 0;
}

bool NavMesh::NearestPoint(Point3 p, Point3& out) const {
  if (!Finite(p)) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  const float pos[3] = {p.x, p.y, p.z};
  const float ext[3] = {searchExtent.x, searchExtent.y, searchExtent.z};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter, &ref, nearest)) || ref == 0) return false;
  out = {nearest[0], nearest[1], nearest[2]};
  return true;
}

std::vector<Point3> NavMesh::FindPath(Point3 start, Point3 end) const {
  std::vector<Point3> corners;
  FindPath(start, end, corners);
  return corners;
}

size_t NavMesh::TripHash::operator()(const TripKey& k) const {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t v : k) h = (h ^ v) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

bool NavMesh::FindPath(Point3 start, Point3 end, std::vector<Point3>& corners) const {
  TripKey key;
  const float parts[9] = {start.x, start.y,        start.z,        end.x,         end.y,
                          end.z,   searchExtent.x, searchExtent.y, searchExtent.z};
  std::memcpy(key.data(), parts, sizeof parts);
  if (auto it = trips_.find(key); it != trips_.end()) {
    corners.assign(it->second.corners.begin(), it->second.corners.end());
    return it->second.found;
  }
  const bool found = Search(start, end, corners);
  if (trips_.size() >= kMaxTrips) trips_.clear();
  trips_.emplace(key, Trip{found, corners});
  return found;
}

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
