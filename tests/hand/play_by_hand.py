#!/usr/bin/env python3
"""Plays levels 1 to 3 (indices 0, 1, 2) by hand in the game's window, as a player would:
from the main menu through the name panel and level selection, each level from its objective
screen to its completed screen, then "Next level".

The hands are the player's: with --input touch a thumb on the on-screen stick (`touch` fingers
that stay down) and taps on the HUD's buttons (`tap`); with --input keys the movement axes as
the keyboard writes them (`axis`) and the buttons' keys (`key J`, `key F`). The eyes are the
console's questions about what is on the screen: where the player, the camera, the enemies,
the horse and the goal stand, and which screen shows. Nothing is killed, triggered, called or
moved by the script.

    tests/hand/play_by_hand.py [--input touch|keys] [--game BUILD/app/ironmane] [--shots DIR]

Offscreen unless SDL_VIDEODRIVER is set. Prints one line per level and exits 0 when all three
were completed.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import tempfile
import time

STICK = (170.0, 550.0)  # the on-screen stick's centre, reference pixels
STICK_REACH = 80.0
ATTACK = (1160, 600)
MOUNT = (850, 628)
PLAY_LEVEL = (1090, 638)
OBJECTIVE_PLAY = (980, 625)
NEXT_LEVEL = (640, 505)


class Game:
    def __init__(self, exe, save, mode, shots):
        env = dict(os.environ)
        env.setdefault("SDL_VIDEODRIVER", "offscreen")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        self.p = subprocess.Popen(
            [exe, "--console", "--save-dir", save, "--ads", "scripted"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
        self.mode = mode
        self.shots = shots
        self.finger = False
        self.stick = (0.0, 0.0)
        self.lines = 0

    def ask(self, line, strict=True):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline().strip()
        self.lines += 1
        if strict and (answer.startswith("error:") or answer.startswith("fail:")):
            raise RuntimeError(f"{line} -> {answer}")
        return answer

    def do(self, *lines):
        for line in lines:
            self.ask(line)

    def pos(self, addr):
        a = self.ask(f"position {addr}", strict=False)
        if a.startswith("error") or a.startswith("fail"):
            return None
        x, y, z = (float(v) for v in a.split())
        return (x, y, z)

    def shown(self, addr):
        return self.ask(f"active {addr}") == "true"

    def shot(self, name):
        if self.shots:
            self.ask(f"screenshot {os.path.join(self.shots, name)}")

    # The hands.
    def steer(self, h, v):
        """Holds the stick at (h, v), each in -1..1; (0, 0) lets go."""
        h, v = max(-1.0, min(1.0, h)), max(-1.0, min(1.0, v))
        if self.mode == "keys":
            if (h, v) != self.stick:
                self.do(f"axis Horizontal {h:.2f}", f"axis Vertical {v:.2f}")
            self.stick = (h, v)
            return
        x, y = STICK[0] + h * STICK_REACH, STICK[1] - v * STICK_REACH
        if h == 0 and v == 0:
            if self.finger:
                self.do(f"touch up 1 {STICK[0]:.0f} {STICK[1]:.0f}")
                self.finger = False
            return
        if not self.finger:
            self.do(f"touch down 1 {STICK[0]:.0f} {STICK[1]:.0f}")
            self.finger = True
        self.do(f"touch move 1 {x:.0f} {y:.0f}")

    def press(self, button, key):
        if self.mode == "keys":
            self.do(f"key {key}")
        else:
            self.do(f"tap {button[0]} {button[1]}")

    def toward(self, target, speed=1.0):
        """Pushes the stick so that the player heads for target (world x, z), as the view
        shows it: up on the stick is away from the camera."""
        me = self.pos("@GameStateManager.player")
        cam = self.pos("@ThirdPersonCamera")
        if not me or not cam:
            return None
        fx, fz = me[0] - cam[0], me[2] - cam[2]
        n = math.hypot(fx, fz) or 1.0
        fx, fz = fx / n, fz / n
        rx, rz = fz, -fx
        dx, dz = target[0] - me[0], target[1] - me[2]
        d = math.hypot(dx, dz)
        if d < 1e-3:
            self.steer(0, 0)
            return d
        dx, dz = dx / d, dz / d
        self.steer((dx * rx + dz * rz) * speed, (dx * fx + dz * fz) * speed)
        return d


def alive_enemies(g):
    names = json.loads(g.ask("get EnemyManager.currentEnemies"))
    out = []
    for n in names:
        p = g.pos(n)
        if p:
            out.append((n, p))
    return out


def nearest(g, me):
    best = None
    for n, p in alive_enemies(g):
        d = math.hypot(p[0] - me[0], p[2] - me[2])
        if best is None or d < best[0]:
            best = (d, n, p)
    return best


def completed(g):
    return g.shown("@GameStateManager.levelCompletedScreen")


def failed(g):
    return g.shown("@GameStateManager.levelFailScreen")


def ended(g):
    """True once the level is completed (the hands let go), False once it failed, else None."""
    if completed(g):
        g.steer(0, 0)
        return True
    if failed(g):
        return False
    return None


def level_walk(g, budget):
    """Level 1: the road north to the gate."""
    goal = g.pos("Level_01/FinishPoint")
    t0 = time.time()
    shot = False
    while time.time() - t0 < budget:
        if completed(g):
            return True
        g.toward((goal[0], goal[2]))
        if not shot and time.time() - t0 > 4:
            g.shot("hand_level1.png")
            shot = True
        g.do("step 3")
    return False


def level_ride(g, budget):
    """Level 2: on the horse to the ford, then lead the raiders onto the companion's spear."""
    t0 = time.time()
    ford = g.pos("Level_02/FordTask")
    while time.time() - t0 < budget and g.ask("get ThirdPersonController.mountedOn") == "null":
        horse = g.pos("Horse")
        me = g.pos("@GameStateManager.player")
        if horse and me and math.hypot(horse[0] - me[0], horse[2] - me[2]) < 2.5:
            g.steer(0, 0)
            g.press(MOUNT, "F")
            g.do("step 10")
        elif horse:
            g.toward((horse[0], horse[2]))
            g.do("step 2")
    reached_ford = False
    shot = False
    while time.time() - t0 < budget:
        end = ended(g)
        if end is not None:
            return end
        me = g.pos("@GameStateManager.player")
        if not reached_ford:
            if g.toward((ford[0], ford[2])) < 2.0 or not g.shown("Level_02/FordTask/Beacon"):
                reached_ford = True
            g.do("step 2")
            continue
        near = nearest(g, me)
        if not near:
            g.steer(0, 0)
            g.do("step 5")
            continue
        d, _, p = near
        comp = g.pos("Companion")
        if not shot and d < 14:
            g.shot("hand_level2.png")
            shot = True
        if d > 13:
            # Close enough to be seen, then they follow.
            g.toward((p[0], p[2]))
        elif comp:
            # Back past the companion, who meets them.
            ax, az = me[0] - p[0], me[2] - p[2]
            n = math.hypot(ax, az) or 1.0
            g.toward((comp[0] + ax / n * 7, comp[2] + az / n * 7))
        g.do("step 2")
    return False


def level_fight(g, budget):
    """Level 3: the raiders round the well, one at a time, face to face."""
    t0 = time.time()
    shot = False
    swing_at = 0.0
    while time.time() - t0 < budget:
        end = ended(g)
        if end is not None:
            return end
        me = g.pos("@GameStateManager.player")
        near = nearest(g, me)
        if not near:
            g.steer(0, 0)
            g.do("step 5")
            continue
        d, _, p = near
        if d > 1.5:
            g.toward((p[0], p[2]))
        else:
            # A light touch turns the player to face the raider without walking into him.
            g.toward((p[0], p[2]), speed=0.15)
            now = time.time()
            if now - swing_at > 0.3:
                g.press(ATTACK, "J")
                swing_at = now
            if not shot:
                g.shot("hand_level3.png")
                shot = True
        g.do("step 2")
    return False


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--input", choices=["touch", "keys"], default="touch")
    ap.add_argument("--game", default=os.path.join(here, "..", "..", "build", "release", "app",
                                                   "ironmane"))
    ap.add_argument("--shots", default="", help="a folder for a screenshot of each level")
    ap.add_argument("--start", type=int, default=0, choices=[0, 1, 2],
                    help="begin at this level, the ones before it counted as won (for trying)")
    ap.add_argument("--budget", type=float, default=240, help="wall seconds a level may take")
    a = ap.parse_args()
    if not os.access(a.game, os.X_OK):
        print(f"error: no game at {a.game}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as save:
        g = Game(a.game, save, a.input, a.shots)
        ok = True
        try:
            # A first start: the name panel, then Play and the level selection's play.
            if a.start:
                g.do(f"pref set CurrentLevelOfStoryOne int {a.start}",
                     f"pref set LevelsOfStory_One int {a.start + 1}", "load Menus")
            g.do("until Canvas/MainMenu active 10", "wait 2.2", "tap 640 316",
                 "type Canvas/NamePanel/Panel/Input Aigerim", "tap 520 487", "step 2",
                 "tap 640 320", "step 2")
            for index, play in enumerate([level_walk, level_ride, level_fight]):
                if index < a.start:
                    continue
                g.do(f"tap {PLAY_LEVEL[0]} {PLAY_LEVEL[1]}",
                     "until @GameStateManager.skipButton/PlayButton active 20",
                     f"tap {OBJECTIVE_PLAY[0]} {OBJECTIVE_PLAY[1]}", "step 2")
                t0 = time.time()
                won = play(g, a.budget)
                g.steer(0, 0)
                hp = g.ask("get Health@Player.currentHealth")
                print(json.dumps({"level": index, "input": a.input,
                                  "result": "completed" if won else "not completed",
                                  "wall_seconds": round(time.time() - t0, 1),
                                  "health": float(hp) if hp[:1].isdigit() else hp}))
                sys.stdout.flush()
                if not won:
                    ok = False
                    g.shot(f"hand_level{index + 1}_lost.png")
                    break
                g.do("wait 1")
                g.shot(f"hand_level{index + 1}_completed.png")
                # The second level's completion asks for a rating: "Not really".
                if g.shown("@GameStateManager.gameRateScreen"):
                    g.do("tap 790 445", "step 2")
                g.do(f"tap {NEXT_LEVEL[0]} {NEXT_LEVEL[1]}", "until Canvas/LevelSelection active 20",
                     "step 2")
        except (RuntimeError, BrokenPipeError, ValueError) as e:
            print(f"error: {e}", file=sys.stderr)
            ok = False
        finally:
            try:
                g.ask("quit")
            except (BrokenPipeError, OSError):
                pass
            g.p.wait(timeout=30)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
