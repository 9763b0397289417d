# SPDX-License-Identifier: LGPL-3.0-or-later
"""The comparison behind bench/compare, a module a part: common (constants and
helpers), plan (what is measured), runners (the measuring programs), store
(files), targets, report (the table), prime (the prime test), pictures."""
