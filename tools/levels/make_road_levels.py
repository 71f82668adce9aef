#!/usr/bin/env python3
"""Builds the level scenes 06 to 10 (assets/scenes/06_*.json ... 10_*.json).

Each level is written as a list of roads (a smoothed centre line, a width and a surface), a
terrain around them painted and shaped by distance to the roads, props along the way, the AI
route that follows the first road from the start to the goal, and the finish and start kits
(tools/levels/road_kit.json: the finish gate, goal, podium, cameras and claim stand with the gate
at the origin; the player cars, rig panels and controllers at the start).

Every road ends heading north (+z) into its finish gate; the start is at the origin heading
north.

    python3 tools/levels/make_road_levels.py            # writes the scenes
    python3 tools/levels/make_road_levels.py --check    # fails when a checked-in scene differs
"""
import copy
import json
import math
import os
import random
import sys

from scene_files import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KIT = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "road_kit.json")))

GROUNDS = {
    "asphalt": "data/grounds/asphalt.json",
    "dirt": "data/grounds/dirt.json",
    "grass": "data/grounds/grass.json",
    "sand": "data/grounds/sand.json",
}
# The shared surface materials: textures made at load, laid along the slab or in world metres.
SURFACES = {
    "asphalt": "materials/Road.json",
    "dirt": "materials/Dirt.json",
    "sand": "materials/Sand.json",
    "concrete": "materials/Concrete.json",
}
ROAD_COLORS = {
    "asphalt": [0.24, 0.24, 0.26],
    "dirt": [0.5, 0.38, 0.26],
    "sand": [0.7, 0.56, 0.38],
    "concrete": [0.56, 0.56, 0.54],
}


def r(v, n=3):
    return round(v, n)


def vec(*v):
    return [r(x) for x in v]


# --- objects ---------------------------------------------------------------------------------


def material(name, color, roughness=0.8, emission=None, metallic=None):
    m = {"Name": name, "Color": vec(*color), "Roughness": roughness}
    if emission:
        m["Emission"] = vec(*emission)
    if metallic is not None:
        m["Metallic"] = metallic
    return m


def renderer(name, color, shadows=True, **kw):
    return {"type": "MeshRenderer", "CastShadows": shadows, "Materials": [material(name, color, **kw)]}


def box(name, pos, size, color, yaw=0.0, collider=True, ground=None, shadows=True, mass=None, tag=None,
        children=None, pitch=0.0, **kw):
    o = {"name": name, "position": vec(*pos)}
    if yaw or pitch:
        o["rotation"] = vec(pitch, yaw, 0)
    if tag:
        o["tag"] = tag
    comps = []
    if mass:
        comps.append({"type": "Rigidbody", "Mass": mass})
    if collider:
        comps.append({"type": "BoxCollider", "Size": vec(*size)})
    comps.append({"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": vec(*size)}})
    comps.append(renderer(name, color, shadows, **kw))
    if ground:
        comps.append({"type": "ObjectGroundEntity", "GroundConfig": {"asset": GROUNDS[ground]}})
    o["components"] = comps
    if children:
        o["children"] = children
    return o


def visual(name, pos, mesh, color, shadows=True, rotation=None, **kw):
    o = {"name": name, "position": vec(*pos), "components": [{"type": "MeshFilter", "Mesh": mesh},
                                                               renderer(name, color, shadows, **kw)]}
    if rotation:
        o["rotation"] = vec(*rotation)
    return o


def group(name, children):
    return {"name": name, "children": children}


def ramp(name, pos, yaw, width, height, length, color, ground):
    """A wedge the car drives up from its low end (south, -z of the ramp) to its lip."""
    hw, hh, hl = width / 2, height / 2, length / 2
    return {
        "name": name, "position": vec(pos[0], hh, pos[1]), "rotation": vec(0, yaw, 0),
        "components": [
            {"type": "MeshCollider", "Convex": True,
             "Vertices": [vec(-hw, -hh, -hl), vec(hw, -hh, -hl), vec(-hw, -hh, hl), vec(hw, -hh, hl),
                          vec(-hw, hh, hl), vec(hw, hh, hl)]},
            {"type": "MeshFilter", "Mesh": {"Primitive": "Wedge", "Size": vec(width, height, length)}},
            renderer(name, color, True, roughness=0.85),
            {"type": "ObjectGroundEntity", "GroundConfig": {"asset": GROUNDS[ground]}},
        ],
    }


def barrel(name, x, z, color=(0.15, 0.35, 0.75)):
    return {"name": name, "position": vec(x, 0.0, z), "components": [
        {"type": "Rigidbody", "Mass": 40},
        {"type": "CapsuleCollider", "Radius": 0.42, "Height": 1.1, "Center": [0, 0.55, 0]},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.42, "Height": 1.1, "Segments": 16}},
        renderer("Barrel", color, True, roughness=0.5, metallic=0.4)]}


def cone(name, x, z):
    return {"name": name, "position": vec(x, 0.0, z), "components": [
        {"type": "Rigidbody", "Mass": 6},
        {"type": "BoxCollider", "Size": [0.5, 0.75, 0.5], "Center": [0, 0.375, 0]},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.22, "Height": 0.75, "Segments": 12}},
        renderer("Cone", (1.0, 0.45, 0.08), True, roughness=0.6)]}


def crate(name, x, z, yaw=0.0, size=1.1, color=(0.62, 0.45, 0.26)):
    return box(name, (x, size / 2, z), (size, size, size), color, yaw=yaw, mass=60, roughness=0.9)


def hay_bale(name, x, z, yaw=0.0):
    o = box(name, (x, 0.6, z), (1.2, 1.2, 1.2), (0.86, 0.74, 0.38), yaw=yaw, mass=180, roughness=0.95)
    o["components"][2] = {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.62, "Height": 1.2,
                                                          "Segments": 16}}
    o["children"] = [visual("Wrap", (0, 0, 0), {"Primitive": "Cylinder", "Radius": 0.64, "Height": 0.2,
                                                "Segments": 16}, (0.3, 0.55, 0.3), roughness=0.6)]
    return o


def rock(name, x, z, size, color=(0.55, 0.45, 0.36)):
    s = size
    return {"name": name, "position": vec(x, s * 0.3, z), "components": [{"type": "SphereCollider", "Radius": r(s * 0.8)}],
            "children": [{"name": "Stone", "scale": vec(1.0, 0.7, 0.85), "components": [
                {"type": "MeshFilter", "Mesh": {"Primitive": "Sphere", "Radius": r(s), "Segments": 10, "Rings": 6}},
                renderer("Rock", color, True, roughness=0.95)]}]}


def tree(name, x, z, scale, crown=(0.26, 0.52, 0.22), trunk=(0.42, 0.3, 0.2), pine=False):
    children = [visual("Trunk", (0, 1.2, 0), {"Primitive": "Cylinder", "Radius": 0.35, "Height": 2.4,
                                              "Segments": 8}, trunk, roughness=0.7)]
    if pine:
        for i, (rad, y) in enumerate(((2.2, 2.8), (1.6, 4.2), (1.0, 5.4))):
            children.append(visual("Crown_%d" % i, (0, y, 0), {"Primitive": "Cylinder", "Radius": rad,
                                                              "Height": 1.6, "Segments": 8}, crown,
                                   roughness=0.9))
    else:
        children.append(visual("Crown", (0, 3.6, 0), {"Primitive": "Sphere", "Radius": 1.9, "Segments": 10,
                                                     "Rings": 6}, crown, roughness=0.9))
    return {"name": name, "position": vec(x, 0, z), "scale": vec(scale, scale, scale),
            "components": [{"type": "CapsuleCollider", "Radius": 0.35, "Height": 6, "Center": [0, 3, 0]}],
            "children": children}


def cactus(name, x, z, scale):
    green = (0.3, 0.5, 0.28)
    m = lambda h: {"Primitive": "Cylinder", "Radius": 0.32, "Height": h, "Segments": 8}
    return {"name": name, "position": vec(x, 0, z), "scale": vec(scale, scale, scale),
            "components": [{"type": "CapsuleCollider", "Radius": 0.35, "Height": 4, "Center": [0, 2, 0]}],
            "children": [visual("Stem", (0, 1.8, 0), m(3.6), green, roughness=0.8),
                         visual("ArmL", (-0.7, 2.2, 0), m(1.4), green, roughness=0.8),
                         visual("ArmR", (0.7, 2.8, 0), m(1.2), green, roughness=0.8),
                         visual("ElbowL", (-0.4, 1.6, 0), {"Primitive": "Box", "Size": [0.8, 0.4, 0.4]}, green),
                         visual("ElbowR", (0.4, 2.3, 0), {"Primitive": "Box", "Size": [0.8, 0.4, 0.4]}, green)]}


def building(name, x, z, w, d, h, wall, roof, yaw=0.0, windows=None):
    """A house or shed: a solid block with a roof slab and a row of lit or dark windows."""
    children = [visual("Roof", (0, h / 2 + 0.2, 0), {"Primitive": "Box", "Size": vec(w + 0.6, 0.4, d + 0.6)}, roof)]
    if windows:
        n = max(1, int(w / 3))
        for i in range(n):
            wx = -w / 2 + (i + 0.5) * w / n
            children.append(visual("Window_%d" % i, (wx, 0.3, -d / 2 - 0.03),
                                   {"Primitive": "Box", "Size": [1.1, 1.0, 0.05]}, windows[0],
                                   emission=windows[1], roughness=0.2))
    return box(name, (x, h / 2, z), (w, h, d), wall, yaw=yaw, children=children, roughness=0.9)


def lamp_post(name, x, z, side, lit, color=(1.0, 0.82, 0.55), light_range=24, intensity=12.0):
    """A street light leaning over the road (side -1 left of it, +1 right)."""
    arm = -side * 1.2
    children = [
        visual("Pole", (0, 3.0, 0), {"Primitive": "Cylinder", "Radius": 0.12, "Height": 6.0, "Segments": 8},
               (0.3, 0.32, 0.35), metallic=0.6, roughness=0.5),
        visual("Arm", (arm / 2, 5.9, 0), {"Primitive": "Box", "Size": vec(abs(arm) + 0.2, 0.12, 0.12)},
               (0.3, 0.32, 0.35), metallic=0.6, roughness=0.5),
        visual("Lamp", (arm, 5.78, 0), {"Primitive": "Box", "Size": [0.9, 0.2, 0.45]}, color,
               emission=vec(*(c * (2.0 if lit else 0.0) for c in color)), roughness=0.3),
    ]
    if lit:
        children.append({"name": "Light", "position": vec(arm, 5.5, 0), "components": [
            {"type": "Light", "Type": "Point", "Color": vec(*color), "Intensity": intensity, "Range": light_range}]})
    return {"name": name, "position": vec(x, 0, z),
            "components": [{"type": "CapsuleCollider", "Radius": 0.15, "Height": 6, "Center": [0, 3, 0]}],
            "children": children}


def fence(name, a, b, color=(0.55, 0.4, 0.25), height=1.1):
    """A rail fence from point a to point b (posts every 3 m, two rails)."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    children = []
    posts = max(2, int(length / 3) + 1)
    for i in range(posts):
        t = -length / 2 + i * length / (posts - 1)
        children.append(visual("Post_%d" % i, (0, height / 2, t), {"Primitive": "Box", "Size": [0.14, height, 0.14]},
                               color, roughness=0.9))
    for j, y in enumerate((height * 0.45, height * 0.85)):
        children.append(visual("Rail_%d" % j, (0, y, 0), {"Primitive": "Box", "Size": vec(0.06, 0.12, length)},
                               color, roughness=0.9))
    return {"name": name, "position": vec(cx, 0, cz), "rotation": vec(0, yaw, 0),
            "components": [{"type": "BoxCollider", "Size": vec(0.2, height, length), "Center": vec(0, height / 2, 0)}],
            "children": children}


def road_block(name, x, z, yaw):
    """The striped road block: touching it ends the level (tag "Player")."""
    o = copy.deepcopy(KIT["roadblock"])
    o["name"] = name
    o["position"] = vec(x, 0.6, z)
    o["rotation"] = vec(0, yaw, 0)
    return o


# --- roads -----------------------------------------------------------------------------------


def catmull(points, step):
    """A smooth line through the control points, sampled about every `step` metres."""
    pts = [points[0]] + list(points) + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        n = max(1, int(math.hypot(p2[0] - p1[0], p2[1] - p1[1]) / step))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    out.append(tuple(points[-1]))
    return out


class Road:
    def __init__(self, name, points, width, surface, step=14.0, lines=None, smooth=True):
        self.name, self.width, self.surface = name, width, surface
        self.points = catmull(points, step) if smooth else [tuple(p) for p in points]
        # The asphalt surface has its own kerbs and lines.
        self.lines = bool(lines)

    def segments(self):
        return list(zip(self.points[:-1], self.points[1:]))

    def objects(self):
        out = []
        ground = "asphalt" if self.surface == "concrete" else self.surface
        color = ROAD_COLORS[self.surface]
        for i, (a, b) in enumerate(self.segments()):
            dx, dz = b[0] - a[0], b[1] - a[1]
            length = math.hypot(dx, dz) + 1.2
            yaw = math.degrees(math.atan2(dx, dz))
            cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
            # Neighbours overlap at the joints; their tops differ by a few millimetres so the
            # overlap does not flicker.
            y = -0.23 - 0.004 * (i % 2)
            slab = box("%s_%02d" % (self.name, i), (cx, y, cz), (self.width, 0.5, length), color, yaw=yaw,
                       ground=ground, shadows=False)
            slab["components"][2]["Materials"] = [{"asset": SURFACES[self.surface]}]
            out.append(slab)
            if self.lines:
                ux, uz = dx / (length - 1.2), dz / (length - 1.2)
                for side, label in ((-1, "L"), (1, "R")):
                    off = side * (self.width / 2 - 0.5)
                    out.append(visual("%s_%02d_Line%s" % (self.name, i, label), (cx + uz * off, 0.028 - 0.002 * (i % 2),
                                                                                 cz - ux * off),
                                      {"Primitive": "Box", "Size": vec(0.22, 0.01, length - 1.0)}, (0.92, 0.92, 0.88),
                                      shadows=False, rotation=(0, yaw, 0), roughness=0.6))
        return out


def distance_to_roads(x, z, roads):
    best = 1e9
    for road in roads:
        for a, b in road.segments():
            dx, dz = b[0] - a[0], b[1] - a[1]
            l2 = dx * dx + dz * dz
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[1]) * dz) / l2))
            d = math.hypot(x - a[0] - t * dx, z - a[1] - t * dz)
            if d < best:
                best = d
    return best


def point_along(road, distance):
    """The point `distance` metres along a road's centre line, and its heading (unit vector)."""
    left = distance
    for a, b in road.segments():
        l = math.hypot(b[0] - a[0], b[1] - a[1])
        if l and left <= l:
            t = left / l
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), ((b[0] - a[0]) / l, (b[1] - a[1]) / l)
        left -= l
    a, b = road.segments()[-1]
    l = math.hypot(b[0] - a[0], b[1] - a[1])
    return b, ((b[0] - a[0]) / l, (b[1] - a[1]) / l)


def road_length(road):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in road.segments())


def beside(road, distance, offset):
    """A point `offset` metres right of the centre line (negative: left), and the road's yaw."""
    (x, z), (ux, uz) = point_along(road, distance)
    return (x + uz * offset, z - ux * offset), math.degrees(math.atan2(ux, uz))


# --- the route -------------------------------------------------------------------------------


def route(name, points, speeds, config="data/ai/RaceAI.json", looped=False, zone=1.5):
    """An AI path through `points`, each with its speed limit (m/s)."""
    wps = []
    children = []
    for i, (p, s) in enumerate(zip(points, speeds)):
        children.append({"name": "WP_%02d" % i, "position": vec(p[0], 0.02, p[1])})
        wps.append({"Point": {"ref": "%s/WP_%02d" % (name, i)}, "OvertakeZoneLeft": zone, "OvertakeZoneRight": zone,
                    "SpeedLimit": r(s, 1)})
    return {"name": name, "components": [{"type": "AIPath", "LoopedPath": looped, "AIConfigAsset": {"asset": config},
                                          "Waypoints": wps}], "children": children}


def route_along(name, roads, top_speed, end=None, spacing=16.0, slow_zones=(), config="data/ai/RaceAI.json"):
    """A route along the centre lines of the roads, one after the other, a point about every
    `spacing` metres; the speed limit falls with the bend ahead; slow_zones are (distance from,
    distance to, speed) along the whole route. `end` is a last point (the goal)."""
    line = []
    for road in roads:
        for p in road.points:
            if not line or math.hypot(p[0] - line[-1][0], p[1] - line[-1][1]) > 0.5:
                line.append(p)
    pts = [line[0]]
    acc = 0.0
    for a, b in zip(line[:-1], line[1:]):
        acc += math.hypot(b[0] - a[0], b[1] - a[1])
        if acc >= spacing:
            pts.append(b)
            acc = 0.0
    if math.hypot(line[-1][0] - pts[-1][0], line[-1][1] - pts[-1][1]) > 4:
        pts.append(line[-1])
    if end:
        pts.append(end)
    speeds = []
    along = 0.0
    for i, p in enumerate(pts):
        if i:
            along += math.hypot(p[0] - pts[i - 1][0], p[1] - pts[i - 1][1])
        # The sharpest turn over the next two legs.
        turn = 0.0
        for j in range(i, min(i + 3, len(pts) - 2)):
            a, b, c = pts[j], pts[j + 1], pts[j + 2]
            h1 = math.atan2(b[0] - a[0], b[1] - a[1])
            h2 = math.atan2(c[0] - b[0], c[1] - b[1])
            d = abs((h2 - h1 + math.pi) % (2 * math.pi) - math.pi)
            turn = max(turn, math.degrees(d))
        s = top_speed * max(0.45, 1.0 - turn / 60.0)
        for lo, hi, limit in slow_zones:
            if lo <= along <= hi:
                s = min(s, limit)
        speeds.append(s)
    return route(name, pts, speeds, config=config)


# --- terrain ---------------------------------------------------------------------------------


def noise(x, z, seed):
    """A smooth bumpy field of a few sine waves (deterministic, no library)."""
    rnd = random.Random(seed)
    total = 0.0
    for _ in range(5):
        fx, fz = rnd.uniform(0.004, 0.03), rnd.uniform(0.004, 0.03)
        px, pz = rnd.uniform(0, 6.3), rnd.uniform(0, 6.3)
        total += math.sin(x * fx + px) * math.sin(z * fz + pz)
    return total / 5.0


def smoothstep(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def terrain(name, origin, size, height, res, alpha_res, layers, height_fn, paint_fn, roads):
    """A terrain with its corner at `origin` (x, z) spanning `size` (x, z) metres; height_fn(x, z, d)
    gives 0..1 of `height` at a world point d metres from the nearest road; paint_fn(x, z, d)
    the layer weights there. layers: (name, colour, surface) each."""
    ox, oz = origin
    sx, sz = size
    heights = []
    # Heights are row by row along z: index z * res + x.
    for iz in range(res):
        for ix in range(res):
            x, z = ox + sx * ix / (res - 1), oz + sz * iz / (res - 1)
            d = distance_to_roads(x, z, roads)
            heights.append(r(max(0.0, min(1.0, height_fn(x, z, d))), 4))
    alphas = []
    # Weights are ordered [x][z][layer].
    for ix in range(alpha_res):
        for iz in range(alpha_res):
            x, z = ox + sx * (ix + 0.5) / alpha_res, oz + sz * (iz + 0.5) / alpha_res
            d = distance_to_roads(x, z, roads)
            w = paint_fn(x, z, d)
            total = sum(w) or 1.0
            alphas.extend(r(v / total, 2) for v in w)
    return {"name": name, "position": vec(ox, 0, oz), "components": [
        {"type": "Terrain", "Size": vec(sx, height, sz), "HeightmapResolution": res, "Heights": heights,
         "AlphamapResolution": alpha_res, "LayerNames": [l[0] for l in layers], "Alphamaps": alphas},
        {"type": "TerrainCollider"},
        {"type": "TerrainRenderer", "LayerColors": [vec(*l[1]) for l in layers],
         "Materials": [{"asset": "materials/GroundDetail.json"}]},
        {"type": "TerrainGroundEntity", "DefaultConfig": {"asset": GROUNDS[layers[0][2]]},
         "GroundConfigs": [{"Caption": l[0], "TextureIndex": i, "GroundConfig": {"asset": GROUNDS[l[2]]}}
                           for i, l in enumerate(layers)]},
    ]}


# --- kits ------------------------------------------------------------------------------------


def world(ambient, fog, fog_start, fog_end, top, horizon, ground, shadow=90, sun=None, draw_sun=True):
    w = {"name": "World", "components": [{"type": "RenderSettings", "AmbientColor": vec(*ambient), "Fog": True,
                                          "FogMode": "Linear", "FogColor": vec(*fog), "FogStart": fog_start,
                                          "FogEnd": fog_end, "SkyTopColor": vec(*top),
                                          "SkyHorizonColor": vec(*horizon), "SkyGroundColor": vec(*ground),
                                          "DrawSun": draw_sun, "ShadowDistance": shadow}]}
    s = {"name": "Sun", "rotation": vec(*sun[0]), "components": [
        {"type": "Light", "Type": "Directional", "Color": vec(*sun[1]), "Intensity": sun[2], "Shadows": sun[3]}]}
    g = {"name": "GroundDetection", "components": [{"type": "GroundDetection",
                                                     "DefaultGroundConfig": {"asset": GROUNDS["asphalt"]}}]}
    return [w, s, g]


def finish(gx, gz, plaza_color=(0.3, 0.3, 0.32), plaza_ground="asphalt"):
    """The finish: gate at (gx, gz) facing south, the goal 6 m past it, the podium and the claim
    stand beyond, on a plaza."""
    out = [box("FinishPlaza", (gx, -0.22, gz + 21), (34, 0.5, 40), plaza_color, ground=plaza_ground, shadows=False)]
    for o in KIT["finish"]:
        o = copy.deepcopy(o)
        if "position" in o:
            p = o["position"]
            o["position"] = vec(p[0] + gx, p[1], p[2] + gz)
        out.append(o)
    return out


def start(level, info_title, info_text):
    """The player cars, the touch panel, menu and level interface (whose level read-out and
    race information card are the template's), the game and advert controllers."""
    out = []
    for o in KIT["start"]:
        o = copy.deepcopy(o)
        if o["name"] == "LevelUI":
            o["overrides"] = {"RaceInfoPanel/Title": {"components": [{"type": "Text", "Text": info_title}]},
                              "RaceInfoPanel/Body": {"components": [{"type": "Text", "Text": info_text}]}}
        out.append(o)
    return out


def curved_world():
    """The world bends away with distance: the horizon drops and swings gently from side to side."""
    return {"name": "CurvedWorld", "components": [
        {"type": "CurveController", "EndX": 0.0008, "EndY": 0.0012, "SpeedToChange": 0.2, "TimeToChange": 10,
         "Distance": 20, "canUpdate": True}]}


def scene(name, objects):
    return {"name": name, "objects": objects}


# --- the levels ------------------------------------------------------------------------------

GRASS = ("Grass", (0.32, 0.5, 0.26), "grass")
MEADOW = ("Meadow", (0.42, 0.56, 0.28), "grass")
DIRT = ("Dirt", (0.5, 0.38, 0.25), "dirt")
SAND = ("Sand", (0.8, 0.66, 0.46), "sand")
DUNE = ("Dune", (0.86, 0.72, 0.52), "sand")
FIELD = ("Field", (0.62, 0.55, 0.3), "dirt")


def level_6():
    """A delivery: the trailer parked behind the car in the yard goes to the depot's bay."""
    rnd = random.Random(6)
    main = Road("Road", [(0, -14), (0, 40), (8, 90), (34, 140), (46, 190), (40, 240), (22, 290), (18, 340),
                         (30, 390), (40, 430), (40, 466)], 11, "asphalt")
    dirt = Road("Lane", [(46, 190), (90, 200), (130, 230)], 6, "dirt")
    roads = [main, dirt]
    gx, gz = 40, 470
    objs = world((0.4, 0.42, 0.46), (0.74, 0.78, 0.84), 140, 560, (0.36, 0.52, 0.78), (0.78, 0.82, 0.88),
                 (0.36, 0.34, 0.3), sun=((40, 30, 0), (1.0, 0.96, 0.88), 1.15, True))
    objs.append(terrain("Ground", (-260, -220), (560, 900), 26, 97, 96, [GRASS, MEADOW, DIRT],
                        lambda x, z, d: smoothstep(18, 70, d) * (0.35 + 0.35 * noise(x, z, 61)),
                        lambda x, z, d: [1.0, 0.6 + 0.6 * noise(x, z, 62), 3.0 * (1 - smoothstep(6, 11, d))],
                        roads))
    objs.append(group("Roads", main.objects() + dirt.objects()))
    # The yard: a concrete apron with the sheds, the trailer's bay and a fence.
    apron = box("Apron", (0, -0.225, -6), (26, 0.5, 30), ROAD_COLORS["concrete"], ground="asphalt", shadows=False)
    apron["components"][2]["Materials"] = [{"asset": SURFACES["concrete"]}]
    yard = [apron,
            building("Shed", -12, -12, 9, 12, 5, (0.7, 0.34, 0.24), (0.25, 0.27, 0.3)),
            building("Office", 13, -14, 7, 6, 3.4, (0.86, 0.84, 0.78), (0.3, 0.3, 0.34),
                     windows=((0.5, 0.6, 0.7), (0.02, 0.03, 0.04))),
            fence("FenceW", (-13.5, 6), (-13.5, 40)), fence("FenceE", (13.5, 6), (13.5, 40))]
    yard += [crate("Crate_%d" % i, x, z, yaw=rnd.uniform(0, 40)) for i, (x, z) in
             enumerate(((-9, 2), (-9, 3.3), (-7.8, 2.5), (9, -4), (10, 1)))]
    objs.append(group("Yard", yard))
    objs.append({"template": "templates/Trailer.json", "name": "Trailer", "position": [0, 0.04, -4.3]})
    # The depot: a loading shed behind the goal, and the boom that stays down until a car comes
    # with the trailer.
    depot = [building("Depot", gx - 30, gz + 20, 16, 30, 8, (0.62, 0.64, 0.66), (0.2, 0.32, 0.5)),
             building("Silo", gx + 28, gz + 10, 6, 6, 12, (0.8, 0.8, 0.78), (0.5, 0.5, 0.52))]
    boom = box("Boom", (gx, 1.1, gz + 6), (13.5, 0.35, 0.35), (0.95, 0.95, 0.95), emission=(0.1, 0.1, 0.1),
               children=[visual("Stripe_%d" % i, (-6 + i * 2, 0, -0.19), {"Primitive": "Box", "Size": [1.0, 0.36, 0.02]},
                                (0.95, 0.1, 0.08), emission=(0.3, 0.02, 0.01)) for i in range(7)] +
                        [visual("Sign", (0, 1.4, -0.2), {"Primitive": "Box", "Size": [4.0, 1.4, 0.1]}, (0.1, 0.3, 0.75),
                                emission=(0.05, 0.1, 0.3))])
    boom["active"] = True
    depot.append(boom)
    objs.append(group("Depot", depot))
    props = []
    for i in range(26):
        side = -1 if i % 2 else 1
        d = 20 + i * 17
        (x, z), _ = beside(main, d, side * rnd.uniform(11, 26))
        props.append(tree("Tree_%02d" % i, x, z, rnd.uniform(1.0, 1.7), crown=(0.22 + 0.1 * rnd.random(), 0.48, 0.2)))
    objs.append(group("Trees", props))
    obstacles = [barrel("Barrel_%d" % i, *beside(main, 120 + i * 7, 3.6 * (-1) ** i)[0]) for i in range(4)]
    obstacles += [cone("Cone_%d" % i, *beside(main, 300 + i * 6, -3.8 if i % 2 else 3.8)[0]) for i in range(6)]
    (bx, bz), byaw = beside(main, 255, 7.5)
    obstacles.append(road_block("RoadBlock", bx, bz, byaw))
    objs.append(group("Obstacles", obstacles))
    objs.append(route_along("DeliveryRoute", [main], 15.0, end=(gx, gz + 7)))
    objs += finish(gx, gz)
    objs.append({"name": "Delivery", "components": [
        {"type": "DeliveryGoal", "Trailer": {"ref": "/Trailer", "component": "TrailerController"},
         "Goal": {"ref": "/Goal"}, "ClosedSign": {"ref": "/Depot/Boom"}}]})
    objs += start(6, "Delivery", "Hitch the trailer (T) and tow it to the "
                                 "depot: its gate opens only for the load.")
    return scene("level_6", objs)


def dune_height(x, z, d, seed):
    return smoothstep(10, 45, d) * (0.35 + 0.3 * noise(x, z, seed) + 0.15 * math.sin(x * 0.05 + z * 0.02))


def level_7():
    """Desert dunes: a sand track between the dunes, with jumps; a car on its roof ends the run."""
    rnd = random.Random(7)
    track = Road("Track", [(0, -10), (0, 50), (-20, 110), (-22, 170), (5, 230), (40, 280), (52, 340), (40, 400),
                           (30, 450), (30, 486)], 12, "sand")
    roads = [track]
    gx, gz = 30, 490
    objs = world((0.5, 0.44, 0.36), (0.95, 0.82, 0.62), 120, 520, (0.3, 0.5, 0.82), (0.98, 0.86, 0.64),
                 (0.6, 0.5, 0.38), sun=((55, -40, 0), (1.0, 0.93, 0.78), 1.35, True))
    objs.append(terrain("Dunes", (-260, -200), (560, 900), 30, 97, 96, [SAND, DUNE, DIRT],
                        lambda x, z, d: dune_height(x, z, d, 71),
                        lambda x, z, d: [1.0, 1.4 * smoothstep(12, 40, d), 0.25 + 0.3 * noise(x, z, 72)], roads))
    objs.append(group("Track", track.objects()))
    # Jumps on the line: the car flies a few metres; landing crooked can roll it.
    jumps = []
    for i, at in enumerate((95, 250, 420)):
        (x, z), yaw = beside(track, at, 0)
        jumps.append(ramp("Jump_%d" % i, (x, z), yaw, 8, 1.0 + 0.2 * i, 7, (0.8, 0.66, 0.44), "sand"))
    objs.append(group("Jumps", jumps))
    props = []
    for i in range(30):
        side = -1 if i % 2 else 1
        (x, z), _ = beside(track, 10 + i * 16, side * rnd.uniform(10, 30))
        props.append(cactus("Cactus_%02d" % i, x, z, rnd.uniform(0.8, 1.3)) if i % 3 else
                     rock("Rock_%02d" % i, x, z, rnd.uniform(1.0, 2.2)))
    objs.append(group("Desert", props))
    obstacles = [barrel("Barrel_%d" % i, *beside(track, 150 + i * 8, 4.0 * (-1) ** i)[0], color=(0.75, 0.3, 0.12))
                 for i in range(4)]
    obstacles += [rock("Boulder_%d" % i, *beside(track, 320 + i * 25, 4.6 * (-1) ** i)[0], 0.9) for i in range(3)]
    (bx, bz), byaw = beside(track, 200, -7.5)
    obstacles.append(road_block("RoadBlock", bx, bz, byaw))
    objs.append(group("Obstacles", obstacles))
    objs.append(route_along("DuneRoute", [track], 17.0, end=(gx, gz + 7),
                            slow_zones=[(80, 104, 13), (236, 260, 13), (405, 430, 13)]))
    objs += finish(gx, gz, plaza_color=(0.7, 0.6, 0.44), plaza_ground="sand")
    objs += start(7, "Desert dunes", "Race the sand track to the oasis. A car "
                                     "that lands on its roof is out.")
    return scene("level_7", objs)


def level_8():
    """A farm track: a dirt lane between fenced fields and hay bales, past the barn."""
    rnd = random.Random(8)
    lane = Road("Lane", [(0, -10), (0, 40), (-18, 90), (-20, 150), (10, 200), (48, 225), (70, 270), (62, 330),
                         (34, 370), (24, 420), (24, 456)], 9, "dirt")
    roads = [lane]
    gx, gz = 24, 460
    objs = world((0.44, 0.42, 0.38), (0.9, 0.78, 0.6), 130, 560, (0.34, 0.5, 0.8), (0.93, 0.8, 0.6),
                 (0.4, 0.36, 0.3), sun=((30, -60, 0), (1.0, 0.9, 0.74), 1.2, True))
    objs.append(terrain("Fields", (-260, -210), (560, 900), 18, 97, 96, [GRASS, FIELD, MEADOW, DIRT],
                        lambda x, z, d: smoothstep(40, 120, d) * (0.4 + 0.4 * noise(x, z, 81)),
                        lambda x, z, d: [0.6, 1.2 if (int((x + 400) / 45) + int((z + 400) / 60)) % 2 and d > 14 else 0.0,
                                         0.5 + 0.5 * noise(x, z, 82), 3.0 * (1 - smoothstep(5, 9, d))], roads))
    objs.append(group("Lane", lane.objects()))
    farm = [building("Barn", -40, 200, 14, 20, 9, (0.62, 0.16, 0.12), (0.28, 0.26, 0.26)),
            building("Farmhouse", 40, 120, 10, 8, 5, (0.92, 0.88, 0.78), (0.45, 0.2, 0.16),
                     windows=((0.5, 0.6, 0.7), (0.02, 0.03, 0.04))),
            building("Silo", -52, 176, 5, 5, 13, (0.78, 0.78, 0.76), (0.42, 0.44, 0.46))]
    length = road_length(lane)
    fences = []
    for i, at in enumerate(range(20, int(length) - 40, 26)):
        for side in (-1, 1):
            (ax, az), _ = beside(lane, at, side * 7.5)
            (bx, bz), _ = beside(lane, at + 22, side * 7.5)
            fences.append(fence("Fence_%02d_%s" % (i, "L" if side < 0 else "R"), (ax, az), (bx, bz)))
    objs.append(group("Farm", farm + fences))
    props = [tree("Tree_%02d" % i, *beside(lane, 15 + i * 22, (-1) ** i * rnd.uniform(16, 40))[0],
                  rnd.uniform(1.2, 1.9), crown=(0.24, 0.46 + 0.1 * rnd.random(), 0.18)) for i in range(20)]
    objs.append(group("Trees", props))
    obstacles = []
    for i, at in enumerate((70, 78, 160, 168, 176, 300, 308)):
        (x, z), yaw = beside(lane, at, 2.6 * (-1) ** i)
        obstacles.append(hay_bale("HayBale_%d" % i, x, z, yaw))
    obstacles += [crate("Crate_%d" % i, *beside(lane, 240 + i * 5, 3.0 * (-1) ** i)[0], yaw=15 * i) for i in range(3)]
    (bx, bz), byaw = beside(lane, 350, 6.0)
    obstacles.append(road_block("RoadBlock", bx, bz, byaw))
    objs.append(group("Obstacles", obstacles))
    objs.append(route_along("FarmRoute", [lane], 15.0, end=(gx, gz + 7)))
    objs += finish(gx, gz, plaza_color=(0.46, 0.36, 0.25), plaza_ground="dirt")
    objs += start(8, "Farm track", "Follow the dirt lane past the barn. "
                                   "Hay bales are heavy: go round them.")
    return scene("level_8", objs)


def level_9():
    """A night drive: lamp posts along a village road, the car's head lights on."""
    rnd = random.Random(9)
    road = Road("Road", [(0, -14), (0, 60), (20, 120), (24, 180), (0, 240), (-30, 290), (-34, 350), (-14, 410),
                         (0, 460), (0, 500)], 11, "asphalt")
    roads = [road]
    gx, gz = 0, 504
    objs = world((0.16, 0.17, 0.26), (0.06, 0.07, 0.12), 60, 320, (0.01, 0.02, 0.07), (0.1, 0.12, 0.22),
                 (0.03, 0.03, 0.04), shadow=40, sun=((50, 150, 0), (0.55, 0.62, 0.85), 0.45, False), draw_sun=False)
    objs.append(terrain("Ground", (-260, -220), (560, 940), 24, 97, 96, [GRASS, MEADOW, DIRT],
                        lambda x, z, d: smoothstep(20, 80, d) * (0.35 + 0.35 * noise(x, z, 91)),
                        lambda x, z, d: [1.0, 0.5 + 0.5 * noise(x, z, 92), 2.0 * (1 - smoothstep(6, 10, d))], roads))
    objs.append(group("Road", road.objects()))
    length = road_length(road)
    posts = []
    for i, at in enumerate(range(10, int(length), 28)):
        side = 1 if i % 2 else -1
        (x, z), _ = beside(road, at, side * 6.8)
        posts.append(lamp_post("Lamp_%02d" % i, x, z, side, lit=True))
    objs.append(group("Lamps", posts))
    houses = []
    for i, at in enumerate(range(30, int(length) - 30, 34)):
        side = -1 if i % 2 else 1
        (x, z), yaw = beside(road, at, side * rnd.uniform(16, 22))
        houses.append(building("House_%02d" % i, x, z, rnd.uniform(7, 10), rnd.uniform(6, 8), rnd.uniform(4, 6),
                               (0.5, 0.48, 0.46), (0.22, 0.14, 0.12), yaw=yaw + (180 if side > 0 else 0),
                               windows=((1.0, 0.8, 0.45), (0.9, 0.65, 0.3))))
    objs.append(group("Village", houses))
    trees = [tree("Pine_%02d" % i, *beside(road, 5 + i * 19, (-1) ** i * rnd.uniform(26, 50))[0], rnd.uniform(1.2, 1.8),
                  crown=(0.08, 0.16, 0.1), pine=True) for i in range(26)]
    objs.append(group("Forest", trees))
    obstacles = [cone("Cone_%d" % i, *beside(road, 150 + i * 6, 3.6 * (-1) ** i)[0]) for i in range(6)]
    obstacles += [barrel("Barrel_%d" % i, *beside(road, 330 + i * 8, 3.8 * (-1) ** i)[0]) for i in range(4)]
    (bx, bz), byaw = beside(road, 260, -7.2)
    obstacles.append(road_block("RoadBlock", bx, bz, byaw))
    objs.append(group("Obstacles", obstacles))
    objs.append(route_along("NightRoute", [road], 16.0, end=(gx, gz + 7)))
    objs += finish(gx, gz)
    objs.append({"name": "NightLights", "components": [{"type": "HeadLightsOn"}]})
    objs.append(curved_world())
    objs += start(9, "Night drive", "Drive through the village by night, "
                                    "from lamp to lamp to the finish.")
    return scene("level_9", objs)


def level_10():
    """The final road: out of town on asphalt, a farm lane, then the sand to the finish."""
    rnd = random.Random(10)
    town = Road("Town", [(0, -14), (0, 60), (16, 120), (16, 200), (0, 260)], 11, "asphalt")
    farm = Road("Farm", [(0, 260), (-24, 320), (-30, 390), (-8, 450), (24, 500)], 9, "dirt")
    desert = Road("Desert", [(24, 500), (40, 560), (36, 630), (14, 690), (10, 740), (10, 776)], 12, "sand")
    roads = [town, farm, desert]
    gx, gz = 10, 780
    objs = world((0.46, 0.4, 0.38), (0.96, 0.7, 0.5), 160, 700, (0.3, 0.36, 0.66), (0.98, 0.7, 0.48),
                 (0.4, 0.34, 0.3), sun=((22, -30, 0), (1.0, 0.84, 0.64), 1.2, True))

    def paint(x, z, d):
        sand = smoothstep(460, 540, z)
        near = 1 - smoothstep(6, 11, d)
        return [(1 - sand) * 1.0, (1 - sand) * (0.4 + 0.4 * noise(x, z, 101)), sand * 1.2, near * (1 - sand) * 2.0]

    objs.append(terrain("Ground", (-280, -220), (600, 1160), 28, 113, 112, [GRASS, MEADOW, SAND, DIRT],
                        lambda x, z, d: smoothstep(16, 70, d) * (0.3 + 0.3 * noise(x, z, 102)) *
                        (1 + 0.6 * smoothstep(460, 560, z)), paint, roads))
    objs.append(group("Roads", town.objects() + farm.objects() + desert.objects()))
    scenery = []
    for i, at in enumerate(range(20, 240, 30)):
        side = 1 if i % 2 else -1
        (x, z), yaw = beside(town, at, side * 6.8)
        scenery.append(lamp_post("Lamp_%02d" % i, x, z, side, lit=False))
        (hx, hz), _ = beside(town, at + 10, side * rnd.uniform(17, 22))
        scenery.append(building("House_%02d" % i, hx, hz, rnd.uniform(7, 10), rnd.uniform(6, 8), rnd.uniform(4, 7),
                                (0.82, 0.78, 0.7), (0.45, 0.22, 0.16), yaw=yaw + (180 if side > 0 else 0),
                                windows=((0.5, 0.6, 0.7), (0.02, 0.03, 0.04))))
    scenery.append(building("Barn", 34, 360, 14, 20, 9, (0.62, 0.16, 0.12), (0.28, 0.26, 0.26)))
    flen = road_length(farm)
    for i, at in enumerate(range(10, int(flen) - 20, 26)):
        for side in (-1, 1):
            (ax, az), _ = beside(farm, at, side * 7.0)
            (bx, bz), _ = beside(farm, at + 22, side * 7.0)
            scenery.append(fence("Fence_%02d_%s" % (i, "L" if side < 0 else "R"), (ax, az), (bx, bz)))
    dlen = road_length(desert)
    for i in range(14):
        (x, z), _ = beside(desert, 10 + i * 19, (-1) ** i * rnd.uniform(12, 30))
        scenery.append(cactus("Cactus_%02d" % i, x, z, rnd.uniform(0.8, 1.3)) if i % 3 else
                       rock("Rock_%02d" % i, x, z, rnd.uniform(1.0, 2.0)))
    for i in range(18):
        (x, z), _ = beside(town if i < 8 else farm, 15 + (i % 8) * 30, (-1) ** i * rnd.uniform(28, 50))
        scenery.append(tree("Tree_%02d" % i, x, z, rnd.uniform(1.2, 1.8)))
    objs.append(group("Scenery", scenery))
    obstacles = [cone("Cone_%d" % i, *beside(town, 130 + i * 6, 3.6 * (-1) ** i)[0]) for i in range(5)]
    obstacles += [hay_bale("HayBale_%d" % i, *beside(farm, 90 + i * 9, 2.6 * (-1) ** i)[0]) for i in range(3)]
    obstacles += [barrel("Barrel_%d" % i, *beside(desert, 160 + i * 8, 4.0 * (-1) ** i)[0], color=(0.75, 0.3, 0.12))
                  for i in range(3)]
    (bx, bz), byaw = beside(farm, 160, 6.2)
    obstacles.append(road_block("RoadBlock", bx, bz, byaw))
    objs.append(group("Obstacles", obstacles))
    (jx, jz), jyaw = beside(desert, 110, 0)
    objs.append(group("Jumps", [ramp("Jump_0", (jx, jz), jyaw, 8, 1.0, 7, (0.8, 0.66, 0.44), "sand")]))
    town_len = road_length(town)
    jump_at = town_len + flen + 110
    objs.append(route_along("FinalRoute", roads, 17.0, end=(gx, gz + 7),
                            slow_zones=[(town_len + flen + 95, town_len + flen + 118, 13)]))
    objs += finish(gx, gz, plaza_color=(0.7, 0.6, 0.44), plaza_ground="sand")
    objs.append(curved_world())
    objs += start(10, "The final road", "The long road home: through town, "
                                        "over the farm and across the sand.")
    return scene("level_10", objs)


LEVELS = [(6, "06_level_6.json", level_6), (7, "07_level_7.json", level_7), (8, "08_level_8.json", level_8),
          (9, "09_level_9.json", level_9), (10, "10_level_10.json", level_10)]


def dump_object(o, indent):
    """One object per line; its children below it, one per line, indented."""
    pad = " " * indent
    if "children" not in o or not o["children"]:
        return pad + json.dumps(o)
    head = {k: v for k, v in o.items() if k != "children"}
    text = pad + json.dumps(head)[:-1] + (", " if head else "") + '"children": [\n'
    text += ",\n".join(dump_object(c, indent + 2) for c in o["children"])
    return text + "\n" + pad + "]}"


def render(fn):
    s = fn()
    return ('{"name": %s, "objects": [\n' % json.dumps(s["name"]) +
            ",\n".join(dump_object(o, 2) for o in s["objects"]) + "\n]}\n")


def main():
    scenes = {os.path.join(ROOT, "assets", "scenes", file): render(fn) for _, file, fn in LEVELS}
    return write_or_check(scenes, ROOT, "tools/levels/make_road_levels.py")


if __name__ == "__main__":
    sys.exit(main())
