#!/usr/bin/python
# -*- coding: utf-8 -*-
# GNU General Public License v3.0+ (see https://www.gnu.org/licenses/gpl-3.0.txt)
"""The fleet summary of a rollout, from the run reports collected on the controller."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: fleet_summary
short_description: Sum up the zefra-cli run reports of a rollout
description:
  - Reads C(HOST.report.json) (the report of C(zefra-cli upgrade --report)) and
    C(HOST.failure.json) (why the role failed the host) in I(results_dir) for every host of
    the rollout and writes C(fleet-summary.json) and C(fleet-summary.txt) there, the latter a
    plain table of host, status, modems upgraded, failed and left out, and minutes.
  - A host without either file has not been reached by the rollout (yet), for instance
    because the rollout stopped before its batch.
  - Run it on the controller (C(delegate_to: localhost)).
options:
  results_dir:
    description: The folder with the reports; the summary is written there.
    type: path
    required: true
  hosts:
    description: Every host of the rollout, in the order to list them.
    type: list
    elements: str
    required: true
  forget:
    description: A host whose report and failure of an earlier rollout go before the summary is made.
    type: str
  failed:
    description: A host that failed, and why; recorded as C(HOST.failure.json) before the summary is made.
    type: dict
    suboptions:
      host:
        description: The host.
        type: str
        required: true
      reason:
        description: Why it failed.
        type: str
        required: true
author:
  - Korvo firmware support
"""

EXAMPLES = r"""
- name: Sum up the rollout
  korvo.zefra.fleet_summary:
    results_dir: "{{ playbook_dir }}/zefra-results"
    hosts: "{{ ansible_play_hosts_all }}"
  delegate_to: localhost
"""

RETURN = r"""
hosts:
  description: One entry a host, as in fleet-summary.json.
  type: list
  elements: dict
  returned: always
table:
  description: The text of fleet-summary.txt.
  type: str
  returned: always
"""

import json
import os
import tempfile
from datetime import datetime

from ansible.module_utils.basic import AnsibleModule

OUTCOMES = ("upgraded", "failed", "left out", "aborted")


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def minutes(report):
    try:
        start = datetime.strptime(report["started"], "%Y-%m-%dT%H:%M:%SZ")
        end = datetime.strptime(report["ended"], "%Y-%m-%dT%H:%M:%SZ")
    except (KeyError, TypeError, ValueError):
        return None
    return round((end - start).total_seconds() / 60, 1)


def host_entry(results_dir, host):
    report = read_json(os.path.join(results_dir, host + ".report.json"))
    failure = read_json(os.path.join(results_dir, host + ".failure.json"))
    entry = {"host": host, "status": "not run", "reason": "", "modems": [], "minutes": None}
    for outcome in OUTCOMES:
        entry[outcome.replace(" ", "_")] = 0
    if report:
        entry["status"] = "upgraded" if report.get("exit_status") == 0 else "failed"
        entry["minutes"] = minutes(report)
        for port in report.get("ports", []):
            entry["modems"].append(
                {
                    "com": port.get("com", ""),
                    "label": port.get("label", ""),
                    "outcome": port.get("outcome", ""),
                    "failure": port.get("failure", ""),
                }
            )
            key = port.get("outcome", "").replace(" ", "_")
            if key in entry:
                entry[key] += 1
        if entry["status"] == "failed":
            entry["reason"] = report.get("outcome", "").replace("\n", " ")
    if failure:
        entry["status"] = "failed"
        entry["reason"] = failure.get("reason", "")
    return entry


def table(entries):
    head = ("host", "status", "upgraded", "failed", "left out", "minutes", "reason")
    rows = [head]
    for e in entries:
        rows.append(
            (
                e["host"],
                e["status"],
                str(e["upgraded"]),
                str(e["failed"]),
                str(e["left_out"]),
                "" if e["minutes"] is None else "%.1f" % e["minutes"],
                e["reason"],
            )
        )
    widths = [max(len(r[i]) for r in rows) for i in range(len(head) - 1)]
    lines = []
    for r in rows:
        cells = [r[i].ljust(widths[i]) for i in range(len(widths))] + [r[-1]]
        lines.append("  ".join(cells).rstrip())
    lines.append("")
    for e in entries:
        for m in e["modems"]:
            line = "%s %s: %s" % (e["host"], m["com"] or m["label"], m["outcome"])
            if m["failure"]:
                line += " (%s)" % m["failure"]
            lines.append(line)
    return "\n".join(lines) + "\n"


def write_atomically(path, text):
    """True when the file changed."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".summary.")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise
    return True


def main():
    module = AnsibleModule(
        argument_spec={
            "results_dir": {"type": "path", "required": True},
            "hosts": {"type": "list", "elements": "str", "required": True},
            "forget": {"type": "str"},
            "failed": {
                "type": "dict",
                "options": {
                    "host": {"type": "str", "required": True},
                    "reason": {"type": "str", "required": True},
                },
            },
        },
        supports_check_mode=True,
    )
    results_dir = module.params["results_dir"]
    forget = module.params["forget"]
    failed = module.params["failed"]
    changed = False
    if not module.check_mode:
        try:
            os.makedirs(results_dir, exist_ok=True)
            if forget:
                for suffix in (".report.json", ".failure.json"):
                    path = os.path.join(results_dir, forget + suffix)
                    if os.path.exists(path):
                        os.unlink(path)
                        changed = True
            if failed:
                record = json.dumps({"host": failed["host"], "reason": failed["reason"]}, indent=2)
                path = os.path.join(results_dir, failed["host"] + ".failure.json")
                changed = write_atomically(path, record + "\n") or changed
        except OSError as error:
            module.fail_json(msg="cannot write in %s: %s" % (results_dir, error))
    entries = [host_entry(results_dir, h) for h in module.params["hosts"]]
    text = table(entries)
    document = json.dumps({"hosts": entries}, indent=2) + "\n"
    if not module.check_mode:
        try:
            changed = write_atomically(os.path.join(results_dir, "fleet-summary.json"), document) or changed
            changed = write_atomically(os.path.join(results_dir, "fleet-summary.txt"), text) or changed
        except OSError as error:
            module.fail_json(msg="cannot write the fleet summary: %s" % error)
    module.exit_json(changed=changed, hosts=entries, table=text)


if __name__ == "__main__":
    main()
