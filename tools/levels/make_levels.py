#!/usr/bin/env python3
"""Builds the level scenes whose roads are laid out by course rather than by hand.

Each level is described below as a course: a road made of straights and arcs, its width and
surface, the terrain around it (painted grass, dirt, sand or rock, raised into hills away from
the road), its obstacles, its AI drivers and its sky. The script turns a course into a scene
file: road slabs along the centre line, the terrain, the route the first AI path follows from the
start to the goal, and the furniture every level shares (the finish gate and goal, the podium,
the cameras and fireworks of the level end, the five player cars, the interface) taken from
level 1 and moved to this level's finish.

Run it by hand after changing a course and check in what it writes:

    python3 tools/levels/make_levels.py           # writes assets/scenes/03..05
    python3 tools/levels/make_levels.py --check   # fails when a checked-in scene differs
"""
import copy
import json
import math
import os
import sys

from scene_files import write_or_check

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")

# Where level 1's finish furniture stands: the goal's position and the road's heading there.
LEVEL1_GOAL = (30.0, 0.0, 351.0)

# Level 1's objects that make up the finish and the level end, moved as one piece.
FINISH_FURNITURE = [
    "FinishPlaza", "FinishGate", "WinCracker", "GateFireworkL", "GateFireworkR", "Goal", "Podium",
    "Fake_Car_0", "Fake_Car_1", "Fake_Car_2", "Fake_Car_3", "Fake_Car_4", "ClapSound",
    "PodiumFireworkL", "PodiumFireworkR", "PodiumConfetti", "FinishCamera", "AfterFinishCamera",
    "ClaimStand", "Turntable", "TurntableRim", "StandSparkle", "StandBurst", "ClaimCamera",
]
# Level 1's objects copied unchanged (they do not stand anywhere in particular).
SHARED = ["GroundDetection", "CameraPathCamera", "CameraPathSwitch"]
# Level 1's objects that close the scene, in this order, after the course's own.
TAIL = ["TouchPanel", "Menu", "LevelUI", "GameController", "AdsController"]
PLAYER_CARS = ["Car_0", "Car_1", "Car_2", "Car_3", "Car_4"]

# The game's shared surface materials (textures made at load), by surface.
SHARED_MATERIAL = {name: {"asset": "materials/%s.json" % file} for name, file in (
    ("asphalt", "Asphalt"), ("concrete", "Concrete"), ("dirt", "Dirt"), ("detail", "GroundDetail"))}
ROAD_TOP = 0.02  # the top of the road slabs above the terrain's flat ground
SLAB = 0.5  # road slab thickness


def r3(v):
    return [round(float(x), 3) for x in v]


def rnd(x, n=3):
    return round(float(x), n)


# --- geometry -------------------------------------------------------------------------------

def fwd(heading):
    """The ground direction of a heading in degrees (0 along +z, 90 along +x)."""
    a = math.radians(heading)
    return (math.sin(a), math.cos(a))


def right_of(heading):
    a = math.radians(heading)
    return (math.cos(a), -math.sin(a))


class Course:
    """A centre line built from straights and arcs, sampled every metre or so."""

    def __init__(self, x, z, heading):
        self.points = [(x, z, heading)]  # (x, z, heading) samples along the line
        self.pieces = []  # ("S", start, end) / ("A", start, end, radius, sign) sample ranges
        self.marks = {}

    @property
    def end(self):
        return self.points[-1]

    def straight(self, length):
        x, z, h = self.end
        n = max(1, int(math.ceil(length / 2.0)))
        start = len(self.points) - 1
        f = fwd(h)
        for i in range(1, n + 1):
            d = length * i / n
            self.points.append((x + f[0] * d, z + f[1] * d, h))
        self.pieces.append(("S", start, len(self.points) - 1))
        return self

    def arc(self, radius, angle):
        """Turns by `angle` degrees (positive to the right) on a circle of `radius` metres."""
        x, z, h = self.end
        sign = 1 if angle > 0 else -1
        r = right_of(h)
        cx, cz = x + r[0] * radius * sign, z + r[1] * radius * sign
        length = radius * math.radians(abs(angle))
        n = max(2, int(math.ceil(length / 2.0)))
        start = len(self.points) - 1
        for i in range(1, n + 1):
            hh = h + angle * i / n
            rr = right_of(hh)
            self.points.append((cx - rr[0] * radius * sign, cz - rr[1] * radius * sign, hh))
        self.pieces.append(("A", start, len(self.points) - 1, radius, sign))
        return self

    def mark(self, name):
        self.marks[name] = len(self.points) - 1
        return self

    def length_to(self, index):
        total = 0.0
        for i in range(1, index + 1):
            total += math.dist(self.points[i - 1][:2], self.points[i][:2])
        return total

    def at(self, index, lateral=0.0):
        x, z, h = self.points[index]
        r = right_of(h)
        return (x + r[0] * lateral, z + r[1] * lateral, h)


# --- scene pieces ---------------------------------------------------------------------------

def material(name, color, roughness=0.85, **extra):
    m = {"Name": name, "Color": r3(color), "Roughness": roughness}
    m.update(extra)
    return m


def box(name, pos, size, color, heading=0.0, collider=True, ground=None, shadows=False, mat=None,
        tag=None, pitch=0.0):
    o = {"name": name, "position": r3(pos)}
    if tag:
        o["tag"] = tag
    if heading or pitch:
        o["rotation"] = [rnd(pitch), rnd(heading), 0]
    comps = []
    if collider:
        comps.append({"type": "BoxCollider", "Size": r3(size)})
    comps.append({"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": r3(size)}})
    comps.append({"type": "MeshRenderer", "CastShadows": shadows,
                  "Materials": [mat or material(name.split("_")[0], color)]})
    if ground:
        comps.append({"type": "ObjectGroundEntity", "GroundConfig": {"asset": "data/grounds/%s.json" % ground}})
    o["components"] = comps
    return o


def road_slabs(course, prefix, width, color, ground="asphalt", lines=True, line_color=(0.92, 0.92, 0.88),
               kerbs=False):
    """Slabs along the course: one per straight, one per few degrees of an arc, each long
    enough to close the gap at the outer edge; edge lines on top."""
    slabs, marks = [], []
    half = width / 2.0
    count = 0
    for piece in course.pieces:
        kind, a, b = piece[0], piece[1], piece[2]
        if kind == "S":
            steps = [(a, b)]
        else:
            step = abs(course.points[a + 1][2] - course.points[a][2])
            per = max(1, int(round(6.0 / step)))
            steps = [(i, min(b, i + per)) for i in range(a, b, per)]
        for (i, j) in steps:
            p, q = course.points[i], course.points[j]
            cx, cz = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
            chord = math.dist(p[:2], q[:2])
            heading = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
            extra = 0.0
            if kind == "A":
                turn = math.radians(abs(q[2] - p[2]))
                extra = 2 * half * math.tan(turn / 2) + 0.3
            name = "%s_%03d" % (prefix, count)
            count += 1
            slabs.append(box(name, (cx, ROAD_TOP - SLAB / 2, cz), (width, SLAB, chord + extra), color,
                             heading=heading, ground=ground, mat=SHARED_MATERIAL["asphalt"]))
            if lines and kind == "S":
                for side, lat in (("L", -half + 0.5), ("R", half - 0.5)):
                    r = right_of(heading)
                    marks.append(box("%s_%s" % (name, side), (cx + r[0] * lat, ROAD_TOP + 0.008, cz + r[1] * lat),
                                     (0.22, 0.01, chord), line_color, heading=heading, collider=False,
                                     mat=material("Line", line_color, 0.6)))
            if kerbs and kind == "A":
                outer = half + 0.6 if piece[4] < 0 else -(half + 0.6)
                r = right_of(heading)
                c = (0.85, 0.12, 0.1) if count % 2 else (0.95, 0.95, 0.93)
                marks.append(box("%s_K" % name, (cx + r[0] * outer, ROAD_TOP - 0.1, cz + r[1] * outer),
                                 (1.2, 0.3, chord + extra * 0.6), c, heading=heading, ground="asphalt",
                                 mat=material("Kerb", c, 0.7)))
    return slabs + marks


def route(name, course, config, speed_of, lateral=0.0, spacing=10.0, start=0, stop=None, looped=False,
          extra_points=()):
    """An AIPath along the course from sample `start` to `stop`, a waypoint every `spacing`
    metres, each with the speed limit `speed_of(index)`."""
    stop = len(course.points) - 1 if stop is None else stop
    picks, last = [start], start
    travelled = 0.0
    for i in range(start + 1, stop + 1):
        travelled += math.dist(course.points[i - 1][:2], course.points[i][:2])
        if travelled >= spacing:
            picks.append(i)
            travelled = 0.0
            last = i
    if last != stop:
        picks.append(stop)
    pts = [(course.at(i, lateral)[0], course.at(i, lateral)[1], speed_of(i)) for i in picks]
    pts += list(extra_points)
    children, waypoints = [], []
    for k, (x, z, v) in enumerate(pts):
        wp = "WP_%02d" % k if len(pts) <= 100 else "WP_%03d" % k
        children.append({"name": wp, "position": [rnd(x), ROAD_TOP, rnd(z)]})
        waypoints.append({"Point": {"ref": "%s/%s" % (name, wp)}, "OvertakeZoneLeft": 1.5,
                          "OvertakeZoneRight": 1.5, "SpeedLimit": rnd(v, 1)})
    return {"name": name, "components": [{"type": "AIPath", "LoopedPath": looped,
                                          "AIConfigAsset": {"asset": "data/ai/%s.json" % config},
                                          "Waypoints": waypoints}],
            "children": children}


def curvature_speeds(course, grip, top, look=30.0):
    """A speed limit per sample: the slowest corner within `look` metres ahead, from the
    corner radius and the grip (v = sqrt(grip * g * r)), capped at `top`."""
    n = len(course.points)
    local = [top] * n
    for piece in course.pieces:
        if piece[0] == "A":
            v = min(top, math.sqrt(grip * 9.81 * piece[3]))
            for i in range(piece[1], piece[2] + 1):
                local[i] = min(local[i], v)
    # Look ahead: brake in time for what comes (about 6 m/s² of braking).
    out = list(local)
    for i in range(n - 2, -1, -1):
        d = math.dist(course.points[i][:2], course.points[i + 1][:2])
        out[i] = min(out[i], math.sqrt(out[i + 1] ** 2 + 2 * 5.0 * d))
    for i in range(n):
        ahead = i
        dist = 0.0
        while ahead + 1 < n and dist < look:
            dist += math.dist(course.points[ahead][:2], course.points[ahead + 1][:2])
            ahead += 1
            out[i] = min(out[i], local[ahead] + 2.0)
    return out


def tree(name, x, z, s=1.0, crown=(0.26, 0.52, 0.22), kind="round"):
    o = {"name": name, "position": [rnd(x), 0, rnd(z)]}
    if s != 1.0:
        o["scale"] = [rnd(s), rnd(s), rnd(s)]
    if kind == "pine":
        top = {"name": "Crown", "position": [0, 4.2, 0],
               "components": [{"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 1.6, "Height": 6.0,
                                                              "Segments": 8}},
                              {"type": "MeshRenderer", "Materials": [material("Pine", crown, 0.9)]}]}
    else:
        top = {"name": "Crown", "position": [0, 3.6, 0],
               "components": [{"type": "MeshFilter", "Mesh": {"Primitive": "Sphere", "Radius": 1.9, "Segments": 14,
                                                              "Rings": 8}},
                              {"type": "MeshRenderer", "Materials": [material("Crown", crown, 0.9)]}]}
    o["children"] = [
        {"name": "Trunk", "position": [0, 1.2, 0],
         "components": [{"type": "CapsuleCollider", "Radius": 0.35, "Height": 2.4},
                        {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.35, "Height": 2.4,
                                                        "Segments": 10}},
                        {"type": "MeshRenderer", "Materials": [material("Trunk", (0.42, 0.3, 0.2), 0.7)]}]},
        top]
    return o


def cone(name, x, z):
    return {"name": name, "position": [rnd(x), 0.0, rnd(z)], "components": [
        {"type": "Rigidbody", "Mass": 6},
        {"type": "BoxCollider", "Size": [0.5, 0.75, 0.5], "Center": [0, 0.375, 0]},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.22, "Height": 0.75, "Segments": 12}},
        {"type": "MeshRenderer", "Materials": [material("Cone", (1.0, 0.45, 0.08), 0.6)]}]}


def barrel(name, x, z, color=(0.15, 0.35, 0.75)):
    return {"name": name, "position": [rnd(x), 0.0, rnd(z)], "components": [
        {"type": "Rigidbody", "Mass": 40},
        {"type": "CapsuleCollider", "Radius": 0.42, "Height": 1.1, "Center": [0, 0.55, 0]},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.42, "Height": 1.1, "Segments": 16}},
        {"type": "MeshRenderer", "Materials": [material("Barrel", color, 0.5, Metallic=0.4)]}]}


def crate(name, x, z, heading=0.0, size=1.0):
    return {"name": name, "position": [rnd(x), 0.0, rnd(z)], "rotation": [0, rnd(heading), 0], "components": [
        {"type": "Rigidbody", "Mass": 30 * size ** 3},
        {"type": "BoxCollider", "Size": [size, size, size], "Center": [0, size / 2, 0]},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": [size, size, size]}},
        {"type": "MeshRenderer", "Materials": [material("Crate", (0.62, 0.45, 0.25), 0.9)]}]}


def rock(name, x, z, radius, color=(0.45, 0.42, 0.4)):
    return {"name": name, "position": [rnd(x), rnd(radius * 0.35), rnd(z)], "scale": [1.0, 0.7, 1.0],
            "components": [
                {"type": "SphereCollider", "Radius": rnd(radius)},
                {"type": "MeshFilter", "Mesh": {"Primitive": "Sphere", "Radius": rnd(radius), "Segments": 9,
                                                "Rings": 6}},
                {"type": "MeshRenderer", "Materials": [material("Rock", color, 0.95)]}]}


def group(name, children):
    return {"name": name, "children": children}


# --- terrain --------------------------------------------------------------------------------

def terrain(course, origin, size, res, layers, colors, grounds, height_of, paint_of, height_scale):
    """A terrain over [origin, origin + size] whose height and paint are functions of the
    distance to the road's centre line (and of the point itself)."""
    ox, oz = origin
    sx, sz = size
    pts = course.points[::2] + [course.points[-1]]

    def road_distance(x, z):
        return min(math.hypot(x - p[0], z - p[1]) for p in pts)

    heights = []
    for iz in range(res):
        for ix in range(res):
            x, z = ox + sx * ix / (res - 1), oz + sz * iz / (res - 1)
            heights.append(rnd(max(0.0, min(1.0, height_of(x, z, road_distance(x, z)) / height_scale)), 4))
    ares = res - 1
    alpha = []
    for ix in range(ares):
        for iz in range(ares):
            x, z = ox + sx * (ix + 0.5) / ares, oz + sz * (iz + 0.5) / ares
            w = paint_of(x, z, road_distance(x, z))
            alpha += [rnd(v, 2) for v in w]
    configs = [{"Caption": layers[i], "TextureIndex": i, "GroundConfig": {"asset": "data/grounds/%s.json" % g}}
               for i, g in enumerate(grounds)]
    return {"name": "Terrain", "position": [ox, 0, oz], "components": [
        {"type": "Terrain", "Size": [sx, height_scale, sz], "HeightmapResolution": res, "Heights": heights,
         "AlphamapResolution": ares, "LayerNames": layers, "Alphamaps": alpha},
        {"type": "TerrainCollider"},
        {"type": "TerrainRenderer", "LayerColors": [r3(c) for c in colors], "Materials": [SHARED_MATERIAL["detail"]]},
        {"type": "TerrainGroundEntity", "DefaultConfig": {"asset": "data/grounds/%s.json" % grounds[0]},
         "GroundConfigs": configs}]}


def smoothstep(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def hills(x, z, seed):
    """Rolling, deterministic noise made of a few sines (metres, about -1..1)."""
    return (math.sin(x * 0.013 + seed) * math.cos(z * 0.011 - seed * 0.7) * 0.6 +
            math.sin(x * 0.031 + z * 0.027 + seed * 1.3) * 0.3 + math.sin(z * 0.05 - x * 0.02) * 0.1)


# --- the shared furniture -------------------------------------------------------------------

def moved(obj, goal, heading):
    """A copy of a level-1 object turned by `heading` about level 1's goal and carried to `goal`."""
    o = copy.deepcopy(obj)
    if "position" in o:
        px, py, pz = o["position"]
        dx, dz = px - LEVEL1_GOAL[0], pz - LEVEL1_GOAL[2]
        a = math.radians(heading)
        rx = dx * math.cos(a) + dz * math.sin(a)
        rz = -dx * math.sin(a) + dz * math.cos(a)
        o["position"] = [rnd(goal[0] + rx), py, rnd(goal[1] + rz)]
    rot = list(o.get("rotation", [0, 0, 0]))
    rot[1] = rnd((rot[1] + heading) % 360)
    if heading or "rotation" in o:
        o["rotation"] = rot
    return o


def placed_car(obj, x, z, heading):
    o = copy.deepcopy(obj)
    o["position"] = [rnd(x), o["position"][1], rnd(z)]
    o["rotation"] = [0, rnd(heading), 0]
    return o


def ai_car(name, template, x, z, heading, driver, color, tag=None):
    o = {"template": "templates/cars/%s.json" % template, "name": name, "position": [rnd(x), 0.07, rnd(z)],
         "rotation": [0, rnd(heading), 0],
         "components": [driver, {"type": "CarPaint", "Color": r3(color), "Metallic": 0.35, "Roughness": 0.3}]}
    if tag:
        o["tag"] = tag
    return o


def world(sky):
    return [
        {"name": "World", "components": [dict({"type": "RenderSettings"}, **sky["render"])]},
        {"name": "Sun", "rotation": sky["sun"],
         "components": [{"type": "Light", "Type": "Directional", "Color": sky["sunColor"],
                         "Intensity": sky["intensity"], "Shadows": True}]},
    ]


def assemble(name, level1, sky, course_objects, start, goal, info):
    """The scene: sky and light, the course's objects, the shared furniture at the goal, the
    start with the five player cars, the interface."""
    by_name = {o["name"]: o for o in level1["objects"]}
    objects = world(sky)
    objects += [copy.deepcopy(by_name[n]) for n in SHARED]
    objects += course_objects
    gx, gz, gh = goal
    objects += [moved(by_name[n], (gx, gz), gh) for n in FINISH_FURNITURE]
    sx, sz, sh = start
    objects.append({"name": "Respawn", "tag": "Respawn", "position": [rnd(sx), ROAD_TOP, rnd(sz)],
                    "rotation": [0, rnd(sh), 0]})
    objects += [placed_car(by_name[n], sx, sz, sh) for n in PLAYER_CARS]
    for n in TAIL:
        o = copy.deepcopy(by_name[n])
        if n == "LevelUI":
            o["overrides"] = {"RaceInfoPanel/Title": {"components": [{"type": "Text", "Text": info[0]}]},
                              "RaceInfoPanel/Body": {"components": [{"type": "Text", "Text": info[1]}]}}
        objects.append(o)
    return {"name": name, "objects": objects}


# --- the courses ----------------------------------------------------------------------------

def level_3(level1):
    """A circuit race: one lap of a closed circuit against three AI race cars, then the finish
    lane beside the main straight. The AI cars lap the circuit for ever and pass the finish
    lane on the other side of its wall."""
    width = 13.0
    c = Course(0.0, -40.0, 0.0)
    c.straight(360).mark("straight_end")
    c.arc(42, 90).straight(70).arc(42, 90)
    c.straight(40).arc(40, -30).arc(40, 30).straight(30).arc(40, 30).arc(40, -30)
    c.straight(360 - 40 - 30 - 4 * 40 * math.sin(math.radians(30)) - 0.0)
    c.arc(42, 90).straight(70).arc(42, 90).mark("lap")
    lap_end = c.end
    # Close the loop exactly onto the start (the arcs of the back straight leave it square).
    closure = math.dist(lap_end[:2], c.points[0][:2])
    assert closure < 0.5 and abs((lap_end[2] - 360) % 360) < 0.01, ("circuit does not close", lap_end)

    # The finish lane: from the start of the main straight it bends right, into the circuit's
    # infield, to a lane beside the straight and runs on past the goal.
    lane = Course(0.0, -40.0, 0.0)
    lane.straight(20).arc(60, 38).arc(60, -38).straight(176).mark("goal").straight(40)
    lane_x = lane.end[0]
    gx, gz = lane.points[lane.marks["goal"]][:2]
    goal = (gx, gz, 0.0)
    lap_samples = len(c.points)

    circuit_color = (0.22, 0.22, 0.25)
    objects = []
    objects.append(group("Circuit", road_slabs(c, "Track", width, circuit_color, kerbs=True)))
    objects.append(group("FinishLane", road_slabs(lane, "Lane", 10.0, (0.26, 0.26, 0.29))))
    # Start/finish line and grid boxes on the main straight.
    grid = [box("StartLine", (0, ROAD_TOP + 0.005, 118), (width, 0.01, 1.2), (0.95, 0.95, 0.95), collider=False,
                mat=material("StartLine", (0.95, 0.95, 0.95), 0.6))]
    slots = [(-3.2, 110), (3.2, 102), (-3.2, 94), (3.2, 86)]
    for k, (x, z) in enumerate(slots):
        grid.append(box("Grid_%d" % k, (x, ROAD_TOP + 0.005, z + 2.6), (3.4, 0.01, 0.25), (0.95, 0.95, 0.95),
                        collider=False, mat=material("Grid", (0.95, 0.95, 0.95), 0.6)))
    objects.append(group("Grid", grid))
    # The wall between the main straight and the finish lane, and the tyre walls of the bends.
    wall_x = (width / 2 + (lane_x - 5.0)) / 2
    walls = [box("PitWall", (wall_x, 0.6, 170), (0.6, 1.2, 260), (0.85, 0.86, 0.88), shadows=True,
                 mat=material("PitWall", (0.85, 0.86, 0.88), 0.8))]
    for k, z in enumerate(range(46, 300, 12)):
        walls.append(box("PitWallStripe_%02d" % k, (wall_x, 0.6, z), (0.62, 1.22, 6.0), (0.9, 0.15, 0.12),
                         collider=False, mat=material("PitStripe", (0.9, 0.15, 0.12), 0.7)))
    objects.append(group("Walls", walls))
    # Grandstands behind the finish lane.
    stands = []
    for k, z in enumerate((120, 175, 230)):
        stands.append(box("Stand_%d" % k, (-width / 2 - 14, 2.5, z), (8, 5, 46), (0.55, 0.58, 0.64), shadows=True,
                          mat=material("Stand", (0.55, 0.58, 0.64), 0.8)))
        stands.append(box("StandRoof_%d" % k, (-width / 2 - 16, 7.0, z), (12, 0.4, 48), (0.15, 0.35, 0.8), shadows=True,
                          collider=False, mat=material("StandRoof", (0.15, 0.35, 0.8), 0.6)))
    objects.append(group("Grandstands", stands))
    # Tyre stacks on the outside of the corners, something for a car to hit and dent on.
    props = []
    k = 0
    for piece in c.pieces:
        if piece[0] != "A" or piece[3] < 41:
            continue
        for i in range(piece[1], piece[2] + 1, 6):
            x, z, h = c.at(i, -piece[4] * (width / 2 + 4.5))
            props.append(barrel("Tyres_%02d" % k, x, z, (0.08, 0.08, 0.09)))
            k += 1
    objects.append(group("Props", props))
    trees = []
    for k in range(26):
        x = -140 + (k * 53) % 330
        z = -110 + (k * 97) % 620
        if min(math.hypot(x - p[0], z - p[1]) for p in c.points[::3] + lane.points[::3]) > 24:
            trees.append(tree("Tree_%02d" % k, x, z, 1.0 + (k % 3) * 0.25))
    objects.append(group("Trees", trees))

    grip = 0.95
    lap_speed = curvature_speeds(c, grip, 40.0)
    lane_speed = curvature_speeds(lane, grip, 30.0)
    # The player's route: from the grid, one lap, then into the finish lane to just past the goal.
    player = route("PlayerRoute", c, "RaceAI", lambda i: lap_speed[i], start=c.points.index(
        min(c.points, key=lambda p: math.hypot(p[0] - 3.2, p[1] - 86))), stop=lap_samples - 1)
    lane_route = route("tmp", lane, "RaceAI", lambda i: lane_speed[i], start=6,
                       stop=len(lane.points) - 1)
    # Slow for the goal: the last metres are taken at 12 m/s.
    for k, wp in enumerate(lane_route["components"][0]["Waypoints"]):
        z = lane_route["children"][k]["position"][2]
        if z > gz - 60:
            wp["SpeedLimit"] = min(wp["SpeedLimit"], 12.0)
    merge_route(player, lane_route)
    race = route("RaceRoute", c, "RaceAI", lambda i: lap_speed[i] * 0.97, looped=True,
                 stop=lap_samples - 2)

    drivers = [("AI_Race_1", "SportsCar", "RaceAI_Bold", (0.95, 0.72, 0.08)),
               ("AI_Race_2", "GTCoupe", "RaceAI", (0.92, 0.92, 0.9)),
               ("AI_Race_3", "RallyHatch", "RaceAI_Steady", (0.2, 0.55, 0.25))]
    ai = []
    for (n, t, cfg, col), (x, z) in zip(drivers, slots[:3]):
        ai.append(ai_car(n, t, x, z, 0.0, {"type": "RaceAIControl", "AIPath": {"ref": "/RaceRoute",
                                                                                "component": "AIPath"},
                                           "AIConfigAsset": {"asset": "data/ai/%s.json" % cfg}}, col))

    ter = terrain(c, (-260.0, -240.0), (560.0, 900.0), 57,
                  ["Grass", "Dirt", "Sand"], [(0.33, 0.56, 0.25), (0.5, 0.4, 0.28), (0.8, 0.72, 0.5)],
                  ["grass", "dirt", "sand"],
                  lambda x, z, d: smoothstep(60, 200, d) * (14 + 8 * hills(x, z, 1.0)),
                  lambda x, z, d: paint(d, [(9.5, 2), (13, 1), (1e9, 0)]),
                  40.0)
    sky = {"render": {"AmbientColor": [0.4, 0.42, 0.48], "Fog": True, "FogMode": "Linear",
                      "FogColor": [0.78, 0.84, 0.92], "FogStart": 180, "FogEnd": 700,
                      "SkyTopColor": [0.18, 0.4, 0.85], "SkyHorizonColor": [0.78, 0.84, 0.92],
                      "SkyGroundColor": [0.36, 0.34, 0.3], "ShadowDistance": 90},
           "sun": [52, 30, 0], "sunColor": [1.0, 0.97, 0.9], "intensity": 1.25}
    course_objects = [ter, player, race] + objects + ai + [{"name": "RaceMonitor", "components": [
        {"type": "RaceMonitor"}]}]
    start = (slots[3][0], slots[3][1], 0.0)
    return assemble("level_3", level1, sky, course_objects, start, goal,
                    ("Grand Prix Circuit",
                     "Three rivals are on the grid. Race one lap of the circuit, then take the finish lane "
                     "beside the main straight to the finish gate."))


def paint(d, bands):
    """Layer weights for a point `d` metres from the road: the first band whose limit d is
    below gives its layer, blended over a metre and a half into the next."""
    layers = max(b[1] for b in bands) + 1
    w = [0.0] * layers
    for k, (limit, layer) in enumerate(bands):
        if d < limit:
            w[layer] = 1.0
            return w
    w[bands[-1][1]] = 1.0
    return w


def merge_route(into, more):
    """Appends the waypoints of `more` to the route `into`, renaming them."""
    comp = into["components"][0]
    n = len(into["children"])
    for k, (child, wp) in enumerate(zip(more["children"], more["components"][0]["Waypoints"])):
        name = "WP_%02d" % (n + k) if n + len(more["children"]) <= 100 else "WP_%03d" % (n + k)
        child = dict(child, name=name)
        into["children"].append(child)
        comp["Waypoints"].append(dict(wp, Point={"ref": "%s/%s" % (into["name"], name)}))
    # Keep one naming width for the whole route.
    width = 3 if len(into["children"]) > 100 else 2
    for k, (child, wp) in enumerate(zip(into["children"], comp["Waypoints"])):
        child["name"] = "WP_%0*d" % (width, k)
        wp["Point"] = {"ref": "%s/%s" % (into["name"], child["name"])}


def check_clearance(course, width, gap=6.0):
    """Fails when two parts of a road more than a bend apart come closer than the road is wide."""
    pts = course.points
    along = [0.0]
    for i in range(1, len(pts)):
        along.append(along[-1] + math.dist(pts[i - 1][:2], pts[i][:2]))
    for i in range(0, len(pts), 2):
        for j in range(i + 2, len(pts), 2):
            if along[j] - along[i] > 3 * width + 60 and math.dist(pts[i][:2], pts[j][:2]) < width + gap:
                raise AssertionError("road meets itself near (%.0f, %.0f)" % pts[i][:2])


def guard_rail(prefix, course, piece, half, color=(0.78, 0.8, 0.82)):
    """Rail sections along the outside of an arc."""
    rails = []
    outer = -piece[4] * (half + 1.2)
    for k, i in enumerate(range(piece[1], piece[2], 3)):
        j = min(piece[2], i + 3)
        p, q = course.at(i, outer), course.at(j, outer)
        heading = math.degrees(math.atan2(q[0] - p[0], q[1] - p[1]))
        rails.append(box("%s_%02d" % (prefix, k), ((p[0] + q[0]) / 2, 0.45, (p[1] + q[1]) / 2),
                         (0.25, 0.7, math.dist(p[:2], q[:2]) + 0.4), color, heading=heading, shadows=True,
                         mat=material("Rail", color, 0.4, Metallic=0.6)))
    return rails


def road_block(name, x, z, heading):
    """The striped block that ends a run on touch (tagged "Player")."""
    stripes = []
    for k in range(6):
        c = (0.95, 0.85, 0.1) if k % 2 == 0 else (0.1, 0.1, 0.1)
        stripes.append({"name": "Stripe_%d" % k, "position": [rnd(-2.25 + 0.9 * k), 0.2, -0.62], "components": [
            {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": [0.9, 0.5, 0.02]}},
            {"type": "MeshRenderer", "CastShadows": False, "Materials": [material("Stripe", c, 0.6)]}]})
    return {"name": name, "tag": "Player", "position": [rnd(x), 0.6, rnd(z)], "rotation": [0, rnd(heading), 0],
            "components": [
                {"type": "BoxCollider", "Size": [6, 1.2, 1.2]},
                {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": [6, 1.2, 1.2]}},
                {"type": "MeshRenderer", "Materials": [material("RoadBlock", (0.92, 0.92, 0.9), 0.6)]}],
            "children": stripes + [{"name": "Lamp", "position": [0, 1.0, 0], "components": [
                {"type": "MeshFilter", "Mesh": {"Primitive": "Sphere", "Radius": 0.2, "Segments": 10, "Rings": 6}},
                {"type": "MeshRenderer", "Materials": [material("Lamp", (1.0, 0.5, 0.1), 0.3,
                                                               Emission=[1.0, 0.45, 0.05])]}]}]}


def goal_route_end(route_obj, goal_z_of, limit=12.0, within=60.0):
    """Slows the route's waypoints for the last metres before the goal."""
    for child, wp in zip(route_obj["children"], route_obj["components"][0]["Waypoints"]):
        if goal_z_of(child["position"]) < within:
            wp["SpeedLimit"] = min(wp["SpeedLimit"], limit)


def level_4(level1):
    """A mountain pass: a road climbing through rock walls with three hairpins, guard rails on
    the outside of the bends, fallen boulders, and a drift rival sliding ahead of the player
    until it pulls into a lay-by before the summit."""
    width = 10.0
    c = Course(0.0, 0.0, 0.0)
    c.straight(70).arc(50, 35).straight(40).arc(40, -70).straight(60).mark("hp1_in")
    c.arc(16, 180).straight(90).arc(16, -180).straight(70).arc(45, 60).straight(50).arc(35, -70)
    c.straight(40).arc(17, 175).straight(60).mark("layby").straight(40).arc(50, -40).straight(70).mark("goal")
    c.straight(40)
    check_clearance(c, width)
    gx, gz, gh = c.points[c.marks["goal"]]
    goal = (gx, gz, gh)

    objects = [group("Road", road_slabs(c, "Road", width, (0.25, 0.25, 0.27), kerbs=True))]
    rails = []
    for k, piece in enumerate(p for p in c.pieces if p[0] == "A"):
        rails += guard_rail("Rail_%d" % k, c, piece, width / 2)
    objects.append(group("GuardRails", rails))
    # The lay-by where the rival stops, a gravel pull-out on the right of the road.
    lx, lz, lh = c.at(c.marks["layby"], width / 2 + 4.0)
    objects.append(box("LayBy", (lx, ROAD_TOP - SLAB / 2 - 0.005, lz), (8.0, SLAB, 40.0), (0.5, 0.43, 0.33),
                       heading=lh, ground="dirt", mat=SHARED_MATERIAL["dirt"]))
    # Boulders fallen on the verges, and a closed side road with its road block.
    boulders = []
    for k, i in enumerate(range(20, len(c.points) - 30, 37)):
        side = width / 2 + 2.5 + (k % 3)
        x, z, h = c.at(i, side if k % 2 else -side)
        boulders.append(rock("Boulder_%02d" % k, x, z, 1.2 + 0.4 * (k % 3)))
    objects.append(group("Boulders", boulders))
    sx, sz, sh = c.at(c.marks["hp1_in"], 0)
    r = right_of(sh)
    f = fwd(sh)
    spur = (sx - r[0] * 14 + f[0] * 6, sz - r[1] * 14 + f[1] * 6)
    objects.append(box("SideRoad", (spur[0], ROAD_TOP - SLAB / 2 - 0.004, spur[1]), (18.0, SLAB, 8.0),
                       (0.5, 0.43, 0.33), heading=sh, ground="dirt", mat=SHARED_MATERIAL["dirt"]))
    objects.append(road_block("RoadBlock", spur[0] - r[0] * 7, spur[1] - r[1] * 7, sh + 90))
    trees = []
    for k in range(60):
        x = -150 + (k * 61) % 420
        z = -60 + (k * 89) % 640
        d = min(math.hypot(x - p[0], z - p[1]) for p in c.points[::3])
        if 14 < d < 60:
            trees.append(tree("Pine_%02d" % k, x, z, 1.0 + (k % 4) * 0.2, crown=(0.16, 0.36, 0.2), kind="pine"))
    objects.append(group("Trees", trees))

    grip = 0.9
    speeds = curvature_speeds(c, grip, 28.0)
    player = route("MountainRoute", c, "RaceAI", lambda i: speeds[i], stop=c.marks["goal"] + 3)
    goal_route_end(player, lambda p: math.hypot(p[0] - gx, p[2] - gz))
    drift = route("DriftRoute", c, "DriftAI", lambda i: min(speeds[i], 17.0), start=20,
                  stop=c.marks["layby"] - 6,
                  extra_points=[(lx + fwd(lh)[0] * 4, lz + fwd(lh)[1] * 4, 6.0),
                                (lx + fwd(lh)[0] * 14, lz + fwd(lh)[1] * 14, 3.0)])
    rx, rz, rh = c.at(20, 0)
    rival = ai_car("AI_Drift", "RallyHatch", rx, rz, rh, {"type": "DriftAIControl", "AIPath": {
        "ref": "/DriftRoute", "component": "AIPath"}, "AIConfigAsset": {"asset": "data/ai/DriftAI.json"}},
                   (0.85, 0.2, 0.55))

    def height(x, z, d):
        return smoothstep(17, 52, d) * (34 + 16 * hills(x, z, 2.0)) + smoothstep(60, 200, d) * 50

    def paint_at(x, z, d):
        h = height(x, z, d)
        if h > 60:
            return [0, 0, 0, 1]
        if h > 18:
            return [0, 0, 1, 0]
        if d < 8.5:
            return [0, 1, 0, 0]
        return [1, 0, 0, 0]

    ter = terrain(c, (-220.0, -120.0), (560.0, 760.0), 81,
                  ["Grass", "Gravel", "Rock", "Snow"],
                  [(0.3, 0.48, 0.24), (0.52, 0.45, 0.35), (0.46, 0.44, 0.43), (0.93, 0.95, 0.98)],
                  ["grass", "dirt", "dirt", "sand"], height, paint_at, 120.0)
    sky = {"render": {"AmbientColor": [0.42, 0.45, 0.52], "Fog": True, "FogMode": "Linear",
                      "FogColor": [0.8, 0.85, 0.92], "FogStart": 120, "FogEnd": 560,
                      "SkyTopColor": [0.12, 0.3, 0.72], "SkyHorizonColor": [0.8, 0.85, 0.92],
                      "SkyGroundColor": [0.4, 0.4, 0.42], "ShadowDistance": 90},
           "sun": [38, 140, 0], "sunColor": [1.0, 0.93, 0.82], "intensity": 1.15}
    course_objects = [ter, player, drift] + objects + [rival]
    return assemble("level_4", level1, sky, course_objects, (0.0, 5.0, 0.0), goal,
                    ("Mountain Pass",
                     "Climb the pass through three hairpins. A drift rival slides ahead of you: keep it off "
                     "your bumper, mind the rails and the fallen rocks."))


def level_5(level1):
    """An escape through a desert canyon: a patrol car waits beside the road and chases the
    player to the goal; being caught ends the run (the chaser is tagged "Player")."""
    width = 11.0
    c = Course(0.0, -40.0, 0.0)
    c.straight(160).arc(90, -40).straight(110).arc(70, 70).straight(90).arc(60, -60).straight(140)
    c.arc(110, 30).straight(120).mark("goal").straight(40)
    check_clearance(c, width)
    gx, gz, gh = c.points[c.marks["goal"]]
    objects = [group("Road", road_slabs(c, "Road", width, (0.3, 0.29, 0.28), line_color=(0.95, 0.8, 0.2)))]
    props = []
    k = 0
    for i in range(40, len(c.points) - 40, 23):
        side = (width / 2 + 2.0) * (1 if k % 2 else -1)
        x, z, h = c.at(i, side)
        props.append(crate("Crate_%02d" % k, x, z, h + 20 * k, 1.0 + 0.2 * (k % 3)) if k % 3 else
                     barrel("Drum_%02d" % k, x, z, (0.7, 0.2, 0.12)))
        k += 1
    objects.append(group("Props", props))
    rocks = []
    for k, i in enumerate(range(10, len(c.points) - 10, 19)):
        side = width / 2 + 6 + (k % 4) * 2
        x, z, h = c.at(i, side if k % 2 == 0 else -side)
        rocks.append(rock("Rock_%02d" % k, x, z, 1.5 + 0.5 * (k % 3), (0.66, 0.45, 0.3)))
    objects.append(group("Rocks", rocks))
    cacti = []
    for k in range(40):
        x = -160 + (k * 67) % 420
        z = -40 + (k * 83) % 800
        d = min(math.hypot(x - p[0], z - p[1]) for p in c.points[::3])
        if 12 < d < 40:
            cacti.append({"name": "Cactus_%02d" % k, "position": [rnd(x), 1.4, rnd(z)], "components": [
                {"type": "CapsuleCollider", "Radius": 0.35, "Height": 2.8},
                {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.35, "Height": 2.8,
                                                "Segments": 8}},
                {"type": "MeshRenderer", "Materials": [material("Cactus", (0.26, 0.5, 0.25), 0.8)]}]})
    objects.append(group("Cacti", cacti))

    speeds = curvature_speeds(c, 0.95, 34.0)
    player = route("EscapeRoute", c, "RaceAI", lambda i: speeds[i], start=22, stop=c.marks["goal"] + 3)
    goal_route_end(player, lambda p: math.hypot(p[0] - gx, p[2] - gz))
    # The chaser waits on the road behind the player's car, close enough to give chase at once.
    chaser = ai_car("AI_Pursuit", "SportsCar", 0.0, -14.0, 0.0,
                    {"type": "PursuitAIControl", "ChasePlayer": True,
                     "AIConfigAsset": {"asset": "data/ai/PursuitAI_Escape.json"}}, (0.95, 0.95, 0.97), tag="Player")
    chaser["children"] = [{"name": "Beacon", "position": [0, 1.45, -0.2], "components": [
        {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": [1.0, 0.14, 0.25]}},
        {"type": "MeshRenderer", "CastShadows": False,
         "Materials": [material("Beacon", (0.2, 0.35, 1.0), 0.3, Emission=[0.2, 0.4, 1.6])]}]}]

    def height(x, z, d):
        return smoothstep(26, 60, d) * (22 + 12 * hills(x, z, 3.0)) + smoothstep(70, 160, d) * 25

    def paint_at(x, z, d):
        if d < 8.0:
            return [0, 1, 0]
        if height(x, z, d) > 16:
            return [0, 0, 1]
        return [1, 0, 0]

    ter = terrain(c, (-200.0, -80.0), (520.0, 860.0), 65, ["Sand", "Dirt", "Rock"],
                  [(0.86, 0.7, 0.47), (0.62, 0.48, 0.34), (0.66, 0.42, 0.3)], ["sand", "dirt", "dirt"],
                  height, paint_at, 80.0)
    sky = {"render": {"AmbientColor": [0.46, 0.42, 0.38], "Fog": True, "FogMode": "Linear",
                      "FogColor": [0.92, 0.8, 0.64], "FogStart": 140, "FogEnd": 600,
                      "SkyTopColor": [0.3, 0.48, 0.78], "SkyHorizonColor": [0.95, 0.82, 0.62],
                      "SkyGroundColor": [0.5, 0.4, 0.3], "ShadowDistance": 90},
           "sun": [22, 250, 0], "sunColor": [1.0, 0.82, 0.6], "intensity": 1.3}
    course_objects = [ter, player] + objects + [chaser]
    return assemble("level_5", level1, sky, course_objects, (0.0, 5.0, 0.0), (gx, gz, gh),
                    ("Canyon Escape",
                     "A patrol car is waiting by the road. Outrun it through the canyon to the finish gate: "
                     "if it catches you, your run is over."))


def building(name, x, z, w, d, h, color, heading=0.0):
    """A block of a building: walls, a darker roof and a band of windows on every floor."""
    o = {"name": name, "position": [rnd(x), 0, rnd(z)]}
    if heading:
        o["rotation"] = [0, rnd(heading), 0]
    parts = [{"name": "Walls", "position": [0, rnd(h / 2), 0], "components": [
        {"type": "BoxCollider", "Size": r3((w, h, d))},
        {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": r3((w, h, d))}},
        {"type": "MeshRenderer", "CastShadows": True,
         "Materials": [material("Walls", color, 0.85, Texture={"asset": "surface:concrete"}, Mapping="Object",
                                TextureScale=[0.25, 0.25])]}]},
        {"name": "Roof", "position": [0, rnd(h + 0.15), 0], "components": [
            {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": r3((w + 0.4, 0.3, d + 0.4))}},
            {"type": "MeshRenderer", "Materials": [material("Roof", [c * 0.55 for c in color], 0.9)]}]}]
    floors = max(1, int((h - 1.5) // 3.2))
    for k in range(floors):
        parts.append({"name": "Windows_%d" % k, "position": [0, rnd(1.9 + 3.2 * k), 0], "components": [
            {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": r3((w + 0.06, 1.3, d + 0.06))}},
            {"type": "MeshRenderer", "CastShadows": False,
             "Materials": [material("Glass", (0.2, 0.28, 0.36), 0.15, Metallic=0.6)]}]})
    o["children"] = parts
    return o


def traffic_car(name, x, z, heading, color, model="Pickup"):
    """A car of the town's traffic: a body on four wheels that drives straight on at 15 m/s
    (Move_Car), solid to whatever it meets."""
    wheels = []
    for k, (wx, wz) in enumerate(((-0.85, 1.45), (0.85, 1.45), (-0.85, -1.35), (0.85, -1.35))):
        wheels.append({"name": "Wheel_%d" % k, "position": [wx, 0.38, wz], "rotation": [0, 0, 90], "components": [
            {"type": "MeshFilter", "Mesh": {"Primitive": "Cylinder", "Radius": 0.38, "Height": 0.28, "Segments": 14}},
            {"type": "MeshRenderer", "Materials": [material("Tyre", (0.06, 0.06, 0.07), 0.9)]}]})
    return {"name": name, "position": [rnd(x), 0.0, rnd(z)], "rotation": [0, rnd(heading), 0], "components": [
        {"type": "Rigidbody", "Mass": 1500, "IsKinematic": True},
        {"type": "BoxCollider", "Center": [0, 0.85, 0], "Size": [1.9, 1.3, 4.6]},
        {"type": "Move_Car"}],
        "children": [{"name": "Body", "components": [
            {"type": "MeshFilter", "Mesh": {"asset": "models/cars/%s/Shell.obj" % model}},
            {"type": "MeshRenderer", "Materials": [material("Paint", color, 0.45, Metallic=0.2),
                                                   material("Bare", (0.16, 0.16, 0.17), 0.7, Metallic=0.5)]}]}]
        + wheels}


def shuttle_barrier(name, a, b, speed, heading=0.0, length=5.0):
    """A striped barrier on a rail, shuttling between two points (MoveRB)."""
    stripes = []
    for k in range(int(length)):
        c = (0.95, 0.2, 0.12) if k % 2 == 0 else (0.95, 0.95, 0.93)
        stripes.append({"name": "Stripe_%d" % k, "position": [rnd(-length / 2 + 0.5 + k), 0, 0], "components": [
            {"type": "MeshFilter", "Mesh": {"Primitive": "Box", "Size": [1.0, 0.52, 0.42]}},
            {"type": "MeshRenderer", "Materials": [material("Stripe", c, 0.6)]}]})
    return {"name": name, "position": [rnd(a[0]), 0.75, rnd(a[1])], "rotation": [0, rnd(heading), 0], "components": [
        {"type": "Rigidbody", "Mass": 800, "IsKinematic": True, "UseGravity": False},
        {"type": "BoxCollider", "Size": [length, 0.5, 0.4]},
        {"type": "MoveRB", "StartPosition": [rnd(a[0]), 0.75, rnd(a[1])], "EndPosition": [rnd(b[0]), 0.75, rnd(b[1])],
         "Speed": speed, "UseRBMovePosition": True}],
        "children": stripes}


def level_2(level1):
    """A small town: a grid of streets with junctions, traffic driving through them, barriers
    shuttling across the side lanes, and a closed street with its road block. The way runs up
    Main Street, right along Second Avenue and left up East Street to the finish."""
    width = 12.0
    streets = []
    # North-south streets (x, z from, z to) and east-west avenues (z, x from, x to).
    ns = [(-100.0, -40.0, 300.0), (0.0, -40.0, 300.0), (120.0, -40.0, 420.0)]
    ew = [(60.0, -160.0, 240.0), (140.0, -160.0, 240.0), (220.0, -160.0, 240.0)]
    for k, (x, z0, z1) in enumerate(ns):
        c = Course(x, z0, 0.0).straight(z1 - z0)
        streets += road_slabs(c, "Street%d" % k, width, (0.24, 0.24, 0.26), lines=False)
    for k, (z, x0, x1) in enumerate(ew):
        c = Course(x0, z, 90.0).straight(x1 - x0)
        streets += road_slabs(c, "Avenue%d" % k, width, (0.24, 0.24, 0.26), lines=False)
    for o in streets:  # the avenues lie a hair lower so that crossings do not flicker
        if o["name"].startswith("Avenue"):
            o["position"][1] = rnd(o["position"][1] - 0.004)

    # The player's way, on the right-hand lane.
    way = Course(3.0, -10.0, 0.0)
    way.straight(135).arc(12, 90).straight(88).arc(20, -90).straight(173).mark("goal").straight(30)
    gx, gz, gh = way.points[way.marks["goal"]]
    gx = 120.0
    speeds = curvature_speeds(way, 0.9, 20.0)
    player = route("TownRoute", way, "RaceAI", lambda i: speeds[i], spacing=8.0, stop=way.marks["goal"] + 3)
    goal_route_end(player, lambda p: math.hypot(p[0] - gx, p[2] - gz))

    # Buildings on the blocks between the streets, kept off the finish and its podium.
    blocks = []
    palette = [(0.82, 0.74, 0.62), (0.7, 0.46, 0.38), (0.86, 0.84, 0.8), (0.55, 0.62, 0.7), (0.78, 0.66, 0.45),
               (0.62, 0.7, 0.58)]
    k = 0
    xs = [-160.0, -100.0, 0.0, 120.0, 240.0]
    zs = [-40.0, 60.0, 140.0, 220.0, 300.0]
    for i in range(len(xs) - 1):
        for j in range(len(zs) - 1):
            x0, x1 = xs[i] + width / 2 + 4, xs[i + 1] - width / 2 - 4
            z0, z1 = zs[j] + width / 2 + 4, zs[j + 1] - width / 2 - 4
            n = max(1, int((x1 - x0) // 26))
            for q in range(n):
                for side in (0, 1):
                    bw = (x1 - x0) / n - 3
                    bd = min(16.0, (z1 - z0) / 2 - 2)
                    bx = x0 + (q + 0.5) * (x1 - x0) / n
                    bz = z0 + bd / 2 if side == 0 else z1 - bd / 2
                    h = 7 + ((k * 7) % 5) * 3.2
                    blocks.append(building("Building_%02d" % k, bx, bz, bw, bd, h, palette[k % len(palette)]))
                    k += 1
    # Sidewalk kerbs along the player's streets and a park with trees near the start.
    walks = []
    for k, (x, z0, z1) in enumerate(ns):
        for side in (-1, 1):
            walks.append(box("Walk_%d_%d" % (k, side), (x + side * (width / 2 + 1.5), 0.06, (z0 + z1) / 2),
                             (3.0, 0.12, z1 - z0), (0.62, 0.62, 0.6), collider=False,
                             mat=SHARED_MATERIAL["concrete"]))
    trees = [tree("Tree_%02d" % k, x, z, 1.0) for k, (x, z) in enumerate(
        [(-20, 0), (-30, 20), (-24, 40), (20, 10), (28, 30), (-50, 100), (60, 100), (170, 260), (80, 260)])]

    # Traffic: oncoming cars in the far lane of each street the player takes, and cars crossing
    # the junctions ahead of the player; timed so that the way is clear for a car driven at
    # the route's pace (the second car on Second Avenue passes the left turn after it).
    colors = [(0.85, 0.1, 0.1), (0.1, 0.35, 0.8), (0.95, 0.8, 0.15), (0.92, 0.92, 0.9), (0.15, 0.5, 0.25),
              (0.3, 0.3, 0.33)]
    models = ["Pickup", "RallyHatch", "GTCoupe", "SportsCar"]
    traffic = []
    spots = [(-3.0, 260.0, 180.0), (-3.0, 360.0, 180.0), (-3.0, 470.0, 180.0),  # Main Street, southbound
             (200.0, 143.0, 270.0), (420.0, 143.0, 270.0),  # Second Avenue, westbound
             (-33.0, 57.0, 90.0), (-70.0, 217.0, 90.0),  # crossing Main Street
             (300.0, 223.0, 270.0), (700.0, 223.0, 270.0)]  # crossing East Street
    for k, (x, z, h) in enumerate(spots):
        traffic.append(traffic_car("Traffic_%02d" % k, x, z, h, colors[k % len(colors)], models[k % len(models)]))

    # Barriers shuttling out of the kerb into the far lane and back, and Main Street closed
    # north of Second Avenue by a road block.
    barriers = [shuttle_barrier("Barrier_0", (-8.5, 90.0), (-2.5, 90.0), 1.5, 0.0, 5.0),
                shuttle_barrier("Barrier_1", (60.0, 148.5), (60.0, 142.5), 1.5, 90.0, 5.0),
                shuttle_barrier("Barrier_2", (114.5 - 3.0, 270.0), (117.5 - 3.0, 270.0), 1.0, 0.0, 5.0)]
    hazard = road_block("RoadBlock", 0.0, 168.0, 0.0)
    cones = [cone("Cone_%d" % k, -4.5 + 1.8 * k, 160.0) for k in range(6)]

    def height(x, z, d):
        return 0.0

    ter = terrain(Course(0, 0, 0).straight(1), (-220.0, -100.0), (520.0, 560.0), 33, ["Grass"], [(0.34, 0.52, 0.27)],
                  ["grass"], height, lambda x, z, d: [1.0], 10.0)
    sky = {"render": {"AmbientColor": [0.44, 0.42, 0.46], "Fog": True, "FogMode": "Linear",
                      "FogColor": [0.86, 0.8, 0.76], "FogStart": 140, "FogEnd": 520,
                      "SkyTopColor": [0.28, 0.45, 0.78], "SkyHorizonColor": [0.92, 0.82, 0.72],
                      "SkyGroundColor": [0.35, 0.33, 0.3], "ShadowDistance": 90},
           "sun": [30, 110, 0], "sunColor": [1.0, 0.88, 0.72], "intensity": 1.2}
    course_objects = [ter, player, group("Streets", streets), group("Sidewalks", walks), group("Buildings", blocks),
                      group("Trees", trees), group("Traffic", traffic), group("Barriers", barriers + cones),
                      hazard]
    return assemble("level_2", level1, sky, course_objects, (3.0, 0.0, 0.0), (gx, gz, gh),
                    ("Town Streets",
                     "Up Main Street, right on Second Avenue, left up East Street to the finish. Watch the "
                     "junctions for traffic and time the sliding barriers; Main Street is closed beyond Second."))


LEVELS = {2: ("02_level_2.json", level_2), 3: ("03_level_3.json", level_3), 4: ("04_level_4.json", level_4), 5: ("05_level_5.json", level_5)}


def build():
    level1 = json.load(open(os.path.join(SCENES, "01_level_1.json")))
    out = {}
    for number, (file, make) in sorted(LEVELS.items()):
        out[file] = json.dumps(make(level1), indent=1) + "\n"
    return out


def main():
    return write_or_check({os.path.join(SCENES, file): text for file, text in build().items()}, ROOT,
                          "tools/levels/make_levels.py")


if __name__ == "__main__":
    sys.exit(main())
