#!/usr/bin/env python3
"""The rule and the drawing of scripts/architecture-drawing on small made-up
graphs, so that a check which could no longer fail is noticed."""
import importlib.machinery
import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("architecture_drawing", os.path.join(HERE, "architecture-drawing"))
module = importlib.util.spec_from_loader(loader.name, loader)
drawing = importlib.util.module_from_spec(module)
loader.exec_module(drawing)


def target(name, folder, kind="library", includes=()):
    return drawing.Target(name, kind, folder, [], set(includes) | {folder})


# One small tree on every floor.
TREE = {
    "win": target("win", "win"),
    "imaging_core": target("imaging_core", "imaging"),
    "control_host": target("control_host", "controls"),
    "button": target("button", "controls"),
    "common": target("common", "common"),
    "setup_runner": target("setup_runner", "setup-runner"),
    "quotation_window": target("quotation_window", "quotation-finder"),
    "Gallery": target("Gallery", "tools", kind="program"),
    "test_driver": target("test_driver", "tests", kind="test"),
    "button_test": target("button_test", "controls", kind="test"),
}
SOUND = {("imaging_core", "win"), ("control_host", "imaging_core"), ("button", "control_host"),
         ("common", "win"), ("setup_runner", "common"), ("setup_runner", "button"),
         ("Gallery", "button"), ("button_test", "test_driver"), ("button_test", "Gallery")}


class Rule(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        self.assertEqual(drawing.rule_violations(TREE, SOUND), [])

    def test_each_broken_rule_is_named(self):
        cases = [
            # (what, extra links, extra targets, words the report must hold)
            ("a link upward", {("control_host", "common")}, {}, ["control_host", "links common"]),
            ("the ground links up, closing a cycle", {("win", "imaging_core")}, {},
             ["win (ground) links imaging_core", "cycle: imaging_core -> win -> imaging_core"]),
            ("a sideways link between two programs' folders", {("setup_runner", "quotation_window")}, {},
             ["setup_runner", "links quotation_window"]),
            ("a library links a test helper", {("common", "test_driver")}, {}, ["common", "links test_driver"]),
            ("a cycle inside one folder", {("control_host", "button")}, {}, ["cycle", "button", "control_host"]),
            ("an include folder upward", set(),
             {"imaging_core": target("imaging_core", "imaging", includes=["controls"])},
             ["imaging_core", "takes headers from controls/"]),
            ("a folder on no floor", set(), {"extra": target("extra", "plugins")}, ["extra", "plugins/", "no floor"]),
        ]
        for what, links, targets, words in cases:
            with self.subTest(what):
                problems = drawing.rule_violations({**TREE, **targets}, SOUND | links)
                self.assertTrue(problems)
                report = "\n".join(problems)
                for word in words:
                    self.assertIn(word, report)

    def test_links_inside_a_folder_and_from_tests_are_allowed(self):
        links = SOUND | {("button", "control_host"), ("button_test", "setup_runner"), ("test_driver", "Gallery")}
        self.assertEqual(drawing.rule_violations(TREE, links), [])


class Drawing(unittest.TestCase):
    def test_leaves_out_links_another_path_implies(self):
        links = SOUND | {("setup_runner", "win"), ("button", "win")}
        drawn = {n for n, t in TREE.items() if t.kind != "test"}
        kept = drawing.drawn_links(drawn, links)
        self.assertNotIn(("setup_runner", "win"), kept)
        self.assertNotIn(("button", "win"), kept)
        self.assertIn(("common", "win"), kept)
        self.assertIn(("setup_runner", "button"), kept)

    def test_tests_are_not_drawn_and_portable_targets_are_marked(self):
        tree = dict(TREE)
        tree["imaging_core"] = target("imaging_core", "imaging")
        tree["imaging_core"].portable = True
        text = drawing.drawing(tree, SOUND)
        self.assertNotIn("button_test", text)
        self.assertNotIn("test_driver", text)
        self.assertIn('t_imaging_core["imaging_core · portable"]', text)
        self.assertIn('t_Gallery(["Gallery.exe"])', text)
        self.assertIn("t_imaging_core --> t_win", text)


if __name__ == "__main__":
    unittest.main()
