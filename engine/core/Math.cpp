/*
 * Computes the rotations, plane and box tests and 4x4 transforms that are too long to sit inline.
 * Functions work on values without shared state, and degenerate input gets a fallback, such as the
 * identity for a zero axis or a singular matrix, instead of an error. Rotations pass through
 * quaternions: angles, axes or directions become a Quat, which Slerp blends, EulerAngles turns
 * back into degrees and TRS expands into matrix columns. Products act right to left, for
 * quaternions and matrices alike.
 */
#include "engine/core/Math.h"

#include <limits>

namespace engine {

Vec3 Vec3::MoveTowards(Vec3 from, Vec3 to, float maxDelta) {
  Vec3 d = to - from;
  float len = d.Length();
  // Returning `to` itself makes arrival exact, so a caller may compare with ==. The second test
  // keeps a zero length out of the division when maxDelta is negative.
  if (len <= maxDelta || len < 1e-7f) return to;
  return from + d / len * maxDelta;
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  // q = Ry * Rx * Rz: Z turns first, yaw last.
  float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
  Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  // The right factor acts first. EulerAngles takes its matrix entries apart in this same order, so
  // the two must change together.
  return qy * qx * qz;
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 a = axis.Normalized();
  // Normalized gives the zero vector for an axis no longer than 1e-6, which has no direction to
  // turn about.
  if (a.SqrLength() == 0.0f) return Identity();
  float h = deg * kDeg2Rad * 0.5f, s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

// Vec3::Normalized, and whether its squared length is not 0, mostly without working that
// out: a vector divided by a finite length past 1e-6 keeps a part of at least 1/sqrt(3) (or
// a NaN). A length that overflowed to infinity may leave every part 0: that one is asked.
static bool NormalizeNonZero(Vec3 v, Vec3& out) {
  const float l = v.Length();
  // Written as a negated comparison so that a NaN length also lands here, as it does in
  // Vec3::Normalized.
  if (!(l > 1e-6f)) {
    out = Vec3{};
    return false;
  }
  out = v / l;
  return l < std::numeric_limits<float>::infinity() || out.SqrLength() != 0.0f;
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f;
  if (!NormalizeNonZero(forward, f)) return Identity();
  Vec3 r;
  if (!NormalizeNonZero(Vec3::Cross(up, f), r)) {
    // Forward along up: any right-angle axis will do.
    r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f).Normalized();
  }
  // f and r are already unit length and at right angles, so u needs no normalizing. It is `up`
  // with its part along f removed.
  Vec3 u = Vec3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a quaternion component that is well away from 0, which keeps
  // the division accurate. Facing -Z with +Y up gives a diagonal of -1, 1, -1 and a trace of -1,
  // so the m11 branch runs: s = 4 and q = (0, 1, 0, 0), a half turn about Y.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near 1 the angle's sine nears 0 and the weights below would divide by it. Over so small an arc
  // a normalized straight blend is close enough.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1.0f - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b) {
  // The absolute value treats q and -q as equal, and the cap stops rounding from handing acos a
  // value above 1, which would give NaN.
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // acos(1) is +0 exactly, and so is the whole product: an agent already facing where it
  // walks asks this every frame, and needs no call.
  if (d == 1.0f) return 0.0f;
  return 2.0f * std::acos(d) * kRad2Deg;
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
  if (r < 0.0f) r += 360.0f;
  // Adding 360 to a tiny negative can round to 360 itself, and angles a hair below a full turn
  // read as 0.
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  // Rotation matrix entries needed for M = Ry * Rx * Rz.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  // m12 is -sin(x), and rounding may push it slightly past 1, outside asin's domain. As asin
  // answers -90 to 90, a pitch beyond that comes back as a different but equivalent triple.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx), ey, ez;
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Plane Plane::FromPointNormal(Vec3 point, Vec3 normal) {
  Vec3 n = normal.Normalized();
  return {n, -Vec3::Dot(n, point)};
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  float denom = Vec3::Dot(normal, ray.direction);
  if (std::fabs(denom) < 1e-7f) {
    enter = 0.0f;
    return false;
  }
  // From height 5 straight down to the plane y = 0: -(5 + 0) / -1 = 5. A plane behind the origin
  // leaves a negative `enter` and answers false.
  enter = -(Vec3::Dot(normal, ray.origin) + distance) / denom;
  return enter > 0.0f;
}

bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// The current box always counts, so growing a default Bounds keeps the origin inside.
void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = min(), hi = max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.min());
  Encapsulate(b.max());
}

bool Bounds::Intersects(const Bounds& b) const {
  Vec3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
  // Boxes that merely touch count as intersecting, unlike in Rect::Overlaps.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& dist) const {
  // [tmin, tmax] is the stretch of ray inside every slab so far. Starting at 0 rejects boxes
  // behind the origin and yields 0 from inside.
  float tmin = 0.0f, tmax = std::numeric_limits<float>::max();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  Vec3 lo3 = min(), hi3 = max();
  const float lo[3] = {lo3.x, lo3.y, lo3.z}, hi[3] = {hi3.x, hi3.y, hi3.z};
  for (int i = 0; i < 3; ++i) {
    // Parallel to this slab: the ray is within it all along or not at all, and dividing is
    // avoided.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // From z = -5 along +Z, a box reaching from -1 to 1 gives 4 and 6, so dist is 4. A miss leaves
  // dist untouched.
  dist = tmin;
  return true;
}

Matrix4x4 Matrix4x4::TRS(Vec3 t, Quat r, Vec3 s) {
  Quat q = r.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 m;
  // Each rotation column is multiplied by one scale part, so a point is scaled, then rotated, then
  // moved. The bottom row stays as the default identity set it.
  m.At(0, 0) = (1 - 2 * (yy + zz)) * s.x;
  m.At(1, 0) = (2 * (xy + wz)) * s.x;
  m.At(2, 0) = (2 * (xz - wy)) * s.x;
  m.At(0, 1) = (2 * (xy - wz)) * s.y;
  m.At(1, 1) = (1 - 2 * (xx + zz)) * s.y;
  m.At(2, 1) = (2 * (yz + wx)) * s.y;
  m.At(0, 2) = (2 * (xz + wy)) * s.z;
  m.At(1, 2) = (2 * (yz - wx)) * s.z;
  m.At(2, 2) = (1 - 2 * (xx + yy)) * s.z;
  m.At(0, 3) = t.x;
  m.At(1, 3) = t.y;
  m.At(2, 3) = t.z;
  return m;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 m;
  m.At(0, 0) = 2.0f / (r - l);
  m.At(1, 1) = 2.0f / (t - b);
  m.At(2, 2) = 2.0f / (f - n);
  // With l = 0 and r = 800, x = 800 maps to 800 * 0.0025 - 1 = 1. Opposite bounds must differ,
  // since their differences are divisors.
  m.At(0, 3) = -(r + l) / (r - l);
  m.At(1, 3) = -(t + b) / (t - b);
  m.At(2, 3) = -(f + n) / (f - n);
  return m;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += At(r, k) * o.At(k, c);
      out.At(r, c) = s;
    }
  return out;
}

Vec3 Matrix4x4::MultiplyPoint(Vec3 p) const {
  float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
  float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
  float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
  float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  // A w near 0 has no finite point to divide out, so the undivided values are returned.
  if (std::fabs(w) > 1e-12f && w != 1.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vec3 Matrix4x4::MultiplyVector(Vec3 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
  // Gauss-Jordan with partial pivoting on a row-major copy.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = At(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Even the largest entry left in the column is practically 0, so no inverse exists. Callers
    // get the identity with no other sign of failure.
    if (std::fabs(a[pivot][col]) < 1e-12) return Identity();
    if (pivot != col)
      for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
    double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0.0) continue;
      // Row operations act on all eight columns: as the left half becomes the identity, the right
      // half becomes the inverse.
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.At(r, c) = float(a[r][c + 4]);
  return out;
}

}  // namespace engine
