"""The simulator's host names and the default scenario's equal those the program is built with."""

import json
import os
import re
import unittest

from simtestcase import DEFAULT_SCENARIO, ROOT
from sitesim import hosts

# The resolver's site hosts and the program's maker host.
HEADERS = [os.path.join(ROOT, "resolver", "sitehosts.h"), os.path.join(ROOT, "frontend", "shell", "makerhost.h")]


def header_constants():
    constants = {}
    for header in HEADERS:
        with open(header, encoding="utf-8") as handle:
            text = handle.read()
        constants.update(re.findall(r'constexpr\s+char16_t\s+(\w+)\[\]\s*=\s*u"([^"]*)"', text))
    return constants


class HostNamesTest(unittest.TestCase):
    def test_python_constants_equal_the_program_header(self):
        constants = header_constants()
        expected = {"MainHost": hosts.MAIN_HOST, "BareHost": hosts.BARE_HOST, "FeedHost": hosts.FEED_HOST,
                    "BaseAddress": hosts.BASE_ADDRESS, "MakerHost": hosts.MAKER_HOST}
        for name, value in expected.items():
            with self.subTest(name=name):
                self.assertIn(name, constants, f"{name} missing from {HEADERS}")
                self.assertEqual(constants[name], value)

    def test_default_scenario_uses_the_same_hosts(self):
        with open(DEFAULT_SCENARIO, encoding="utf-8") as handle:
            scenario_hosts = json.load(handle)["hosts"]
        self.assertEqual(scenario_hosts, hosts.defaults())


if __name__ == "__main__":
    unittest.main()
