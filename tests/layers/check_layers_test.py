"""Cases for scripts/check-layers, each on a small tree written to a temporary folder.

    python3 check_layers_test.py PATH/TO/check-layers
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# A tree every case starts from: one file per layer, each including only what it may.
BASE = {
    "host/core/Log.h": "#pragma once\n#include <string>\n",
    "host/core/Log.cpp": '#include "host/core/Log.h"\n',
    "host/net/CMakeLists.txt": "",
    "host/net/Http.h": '#include "host/core/Log.h"\n#include <curl/curl.h>\n',
    "host/platform/CMakeLists.txt": "",
    "host/platform/Window.cpp": '#include <SDL.h>\n#include "host/net/Http.h"\n',
    "geometry/Brush.h": '#include "host/core/Log.h"\n',
    "geometry/Brush.cpp": '#include "Brush.h"\n#include "geometry/Brush.h"\n',
    "procmesh/MeshBuilder.h": '#include "geometry/Brush.h"\n',
    "house/HouseGrid.h": '#include "procmesh/MeshBuilder.h"\n#include "geometry/Brush.h"\n',
    "script/Interpreter.h": '#include "host/net/Http.h"\n',
    "script/bindings/Manager.h": '#include "script/Interpreter.h"\n#include "host/core/Log.h"\n',
    "foundation/Game.cpp": '#include "house/HouseGrid.h"\n#include "script/Interpreter.h"\n#include "ui/Hud.h"\n',
    "ui/Hud.h": '#include "foundation/Game.h"\n',
    "foundation/Game.h": "#pragma once\n",
    "app/main.cpp": '#include "foundation/Game.h"\n#include "app/Options.h"\n',
    "app/Options.h": "#pragma once\n",
    "tests/geometry/BrushFixtures.h": '#include "geometry/Brush.h"\n',
    "tests/geometry/brush_test.cpp": '#include "geometry/BrushFixtures.h"\n#include <gtest/gtest.h>\n',
    "tests/host/window_test.cpp": '#include "host/platform/Window.h"\n#include <SDL.h>\n',
    "tests/items/item_test.cpp": '#include "foundation/Game.h"\n#include "geometry/BrushFixtures.h"\n',
    "bench/physics_bench.cpp": '#include <btBulletDynamicsCommon.h>\n#include "foundation/Game.h"\n',
}

# (name, files added or replaced, the offending file:line or None for a clean tree)
CASES = [
    ("clean tree passes", {}, None),
    ("geometry reaching a house", {"geometry/Brush.h": '#include "host/core/Log.h"\n#include "house/HouseGrid.h"\n'},
     "geometry/Brush.h:2"),
    ("geometry reaching a house by a relative path", {"geometry/Brush.cpp": '#include "../house/HouseGrid.h"\n'},
     "geometry/Brush.cpp:1"),
    ("host reaching the kernel", {"host/core/Log.cpp": '#include "geometry/Brush.h"\n'}, "host/core/Log.cpp:1"),
    ("procmesh reaching a house", {"procmesh/MeshBuilder.h": '#include "house/HouseGrid.h"\n'},
     "procmesh/MeshBuilder.h:1"),
    ("house reaching the game", {"house/HouseGrid.h": '#include "foundation/Game.h"\n'}, "house/HouseGrid.h:1"),
    ("script reaching geometry", {"script/Interpreter.h": '#include "geometry/Brush.h"\n'},
     "script/Interpreter.h:1"),
    ("the script core reaching its bindings", {"script/Interpreter.h": '#include "bindings/Manager.h"\n'},
     "script/Interpreter.h:1"),
    ("script reaching the game", {"script/Interpreter.h": '#  include "ui/Hud.h"\n'}, "script/Interpreter.h:1"),
    ("the game reaching app", {"ui/Hud.h": '#include "app/Options.h"\n'}, "ui/Hud.h:1"),
    ("angle brackets count too", {"geometry/Brush.h": "#include <house/HouseGrid.h>\n"}, "geometry/Brush.h:1"),
    ("the host core reaching a part", {"host/core/Log.cpp": '#include "host/platform/Window.h"\n'},
     "host/core/Log.cpp:1"),
    ("the game including SDL", {"foundation/Game.cpp": "#include <SDL.h>\n"}, "foundation/Game.cpp:1"),
    ("the game including Bullet", {"ui/Hud.h": "#include <bullet/btBulletDynamicsCommon.h>\n"}, "ui/Hud.h:1"),
    ("geometry including Recast", {"geometry/Brush.h": "#include <recastnavigation/Recast.h>\n"},
     "geometry/Brush.h:1"),
    ("a kernel suite reaching above its kernel", {"tests/geometry/brush_test.cpp": '#include "house/HouseGrid.h"\n'},
     "tests/geometry/brush_test.cpp:1"),
    ("a game suite including GL", {"tests/items/item_test.cpp": "#include <GL/gl.h>\n"},
     "tests/items/item_test.cpp:1"),
    ("a folder without a rule", {"tools2/Thing.cpp": '#include "host/core/Log.h"\n'}, "tools2/Thing.cpp"),
    ("an indented include counts", {"geometry/Brush.h": '  #include "house/HouseGrid.h"\n'},
     "geometry/Brush.h:1"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, changes, offence in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**BASE, **changes})
                run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
                if offence is None:
                    self.assertEqual(run.returncode, 0, f"{name}: {run.stdout}{run.stderr}")
                    continue
                self.assertEqual(run.returncode, 1, f"{name}: passed but should not\n{run.stdout}")
                lines = run.stdout.splitlines()
                self.assertEqual(len(lines), 1, f"{name}: one offence expected\n{run.stdout}")
                self.assertTrue(lines[0].startswith(offence + ":"), f"{name}: {lines[0]}")

    def test_git_tree_reads_only_tracked_files(self):
        bad = '#include "house/HouseGrid.h"\n'  # geometry reaching a house
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, BASE)
            git = ["git", "-C", root, "-c", "user.name=t", "-c", "user.email=t@t"]
            subprocess.run(git + ["init", "-q"], check=True)
            subprocess.run(git + ["add", "."], check=True)
            # A build folder of any name, and an untracked copy of a source, are left alone.
            write_tree(root, {"out-debug/geometry/Brush.h": bad, "build2/tests/x_test.cpp": "#include <SDL.h>\n"})
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            # What git tracks is read: the same folder tracked fails.
            subprocess.run(git + ["add", "out-debug"], check=True)
            run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stdout)
            self.assertTrue(run.stdout.startswith("out-debug/geometry/Brush.h"), run.stdout)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
