#!/usr/bin/env python3
"""Writes the example recordings of the example-data driver, their list and their sensors.

Each recording is a small physics model sampled on a fixed interval, with a little
measurement noise, quantised as a 12-bit converter over the sensor's range would, and
written as comma-separated numbers without a header. The seed is fixed, so running this
again gives the same files. Run it from anywhere; it writes beside itself in ../data.

    python3 drivers/example/tools/make_examples.py
"""

import csv
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, os.pardir, "data")
RNG = random.Random(25)


def sensor_ranges():
    """name -> (axis0, axis1) from the driver's sensors.csv."""
    ranges = {}
    with open(os.path.join(DATA, "sensors.csv"), encoding="utf-8", newline="") as f:
        for row in csv.reader(f):
            ranges[row[0]] = (float(row[3]), float(row[4]))
    return ranges


RANGES = sensor_ranges()


def reading(value, sensor, noise):
    """A value as the sensor's converter delivers it: noise, 12 bits, clipped to range."""
    low, high = RANGES[sensor]
    step = (high - low) / 4096.0
    value += RNG.gauss(0.0, noise)
    code = round((value - low) / step)
    code = max(0, min(4095, code))
    return low + code * step, step


def text(value, step):
    """Enough decimals to tell neighbouring converter steps apart, and no more."""
    decimals = max(0, int(math.ceil(-math.log10(step))) + 1)
    out = f"{value:.{decimals}f}"
    if out.startswith("-") and float(out) == 0.0:
        out = out[1:]
    return out


def write(name, columns, rows):
    """rows: lists of (value, sensor, noise); every row has the same columns."""
    path = os.path.join(DATA, "Data", name)
    with open(path, "w", encoding="ascii", newline="") as f:
        for row in rows:
            assert len(row) == columns
            f.write(",".join(text(*reading(v, s, n)) for v, s, n in row) + "\r\n")


def cooling():
    # 250 ml of hot water in a glass beaker, probe in the water and a second probe in the
    # room air: Newton's cooling towards a room that warms slowly, sampled every 5 s for
    # 40 minutes.
    rows = []
    water0, k = 82.0, 1.0 / 1150.0
    for i in range(481):
        t = i * 5.0
        room = 21.3 + 0.4 * t / 2400.0 + 0.05 * math.sin(t / 170.0)
        water = room + (water0 - 21.3) * math.exp(-k * t)
        rows.append([(water, "Temperature probe", 0.02), (room, "Temperature probe", 0.02)])
    return rows


def capacitor():
    # A 4700 uF capacitor charged from a 5 V supply through 1 kOhm (tau 4.7 s): the voltage
    # across it and the charging current, every 0.1 s for 30 s, switch closed at 1 s.
    rows = []
    supply, r, tau = 5.0, 1000.0, 4.7
    for i in range(301):
        t = i * 0.1
        if t < 1.0:
            vc = 0.0
        else:
            vc = supply * (1.0 - math.exp(-(t - 1.0) / tau))
        current_ma = (supply - vc) / r * 1000.0 if t >= 1.0 else 0.0
        rows.append([(vc, "Voltage", 0.002), (current_ma, "Current", 0.002)])
    return rows


def pendulum():
    # A 0.5 kg bob on a 0.64 m string, hung from a force sensor, a distance sensor 0.6 m
    # away in the plane of the swing. The swing is integrated with damping proportional to
    # the speed; every 0.05 s for 30 s.
    g, length, mass, damping = 9.81, 0.64, 0.5, 0.045
    theta, omega = 0.26, 0.0
    dt = 0.001
    rows = []
    steps_per_sample = 50
    for i in range(601):
        distance = 0.6 - length * math.sin(theta)
        tension = mass * (g * math.cos(theta) + length * omega * omega)
        rows.append([(distance, "Distance", 0.0015), (tension, "Force", 0.02)])
        for _ in range(steps_per_sample):
            alpha = -g / length * math.sin(theta) - damping * omega
            omega += alpha * dt
            theta += omega * dt
    return rows


def titration():
    # 25 ml of 0.1 M hydrochloric acid titrated with 0.1 M sodium hydroxide dripping at
    # 0.1 ml/s, stirred; pH from the charge balance with the water equilibrium, and the
    # solution warming a little from the heat of neutralisation. Every second for 500 s.
    kw = 1.0e-14
    acid_mol, acid_ml = 0.1 * 25.0e-3, 25.0
    rows = []
    for i in range(501):
        base_ml = 0.1 * i
        volume_l = (acid_ml + base_ml) * 1.0e-3
        excess = (acid_mol - 0.1 * base_ml * 1.0e-3) / volume_l
        h = (excess + math.sqrt(excess * excess + 4.0 * kw)) / 2.0
        ph = -math.log10(h)
        reacted = min(acid_mol, 0.1 * base_ml * 1.0e-3)
        # about 57 kJ per mole of water formed, warming the solution (4.18 J/g K)
        temperature = 20.6 + 13600.0 * reacted / (volume_l * 1000.0) - 0.0006 * i
        rows.append([(ph, "pH", 0.01), (temperature, "Temperature probe", 0.02)])
    return rows


def outdoor_day():
    # Light and air temperature on a spring day at about 50 degrees north, sensors in the
    # shade of a white screen: the sun's elevation gives the light (with passing clouds in
    # the afternoon), and the temperature follows it with a lag. Every minute for 24 h.
    rows = []
    latitude, declination = math.radians(50.0), math.radians(10.0)
    cloud = 1.0
    temperature = 7.5
    for i in range(1441):
        hour = i / 60.0
        hour_angle = math.radians(15.0 * (hour - 13.2))
        sin_elev = (math.sin(latitude) * math.sin(declination)
                    + math.cos(latitude) * math.cos(declination) * math.cos(hour_angle))
        if 13.0 < hour < 17.5:
            cloud += 0.08 * (0.55 - cloud) + RNG.gauss(0.0, 0.05)
        else:
            cloud += 0.05 * (1.0 - cloud)
        cloud = max(0.2, min(1.0, cloud))
        light = 95000.0 * max(0.0, sin_elev) ** 1.15 * cloud
        if sin_elev > -0.1:
            light += 400.0 * max(0.0, sin_elev + 0.1) / 0.1 if sin_elev < 0.0 else 400.0
        target = 6.0 + 11.0 * max(0.0, sin_elev) ** 0.8 * (0.6 + 0.4 * cloud)
        temperature += (target - temperature) / 90.0
        rows.append([(light, "Light (outdoor)", 30.0), (temperature, "Temperature probe", 0.03)])
    return rows


def heart_rate():
    # A student's heart rate and the room's sound level while stepping on a bench for two
    # minutes and resting after it: the rate rises towards a working level and falls back
    # with two time constants. Every second for 6 minutes.
    rows = []
    rest, work = 68.0, 128.0
    rate = rest
    for i in range(361):
        t = float(i)
        stepping = 60.0 <= t < 180.0
        target = work if stepping else rest
        tau = 25.0 if stepping else (45.0 if t < 240.0 else 80.0)
        rate += (target - rate) / tau
        sound = 52.0 + (9.0 if stepping else 0.0) + 2.0 * math.sin(t / 7.0) ** 2
        rows.append([(rate, "Heart rate", 0.6), (sound, "Sound level", 0.4)])
    return rows


EXAMPLES = [
    ("Cooling of hot water", "Cooling.csv", cooling),
    ("Charging a capacitor", "Capacitor.csv", capacitor),
    ("Damped pendulum", "Pendulum.csv", pendulum),
    ("Acid-base titration", "Titration.csv", titration),
    ("Light and temperature outdoors", "Outdoors.csv", outdoor_day),
    ("Heart rate during exercise", "HeartRate.csv", heart_rate),
]


def main():
    os.makedirs(os.path.join(DATA, "Data"), exist_ok=True)
    # DATA.CSV lists the recordings; INPUTS.CSV names the sensor of each of their columns,
    # which the driver's inputs carry while the recording plays.
    with open(os.path.join(DATA, "DATA.CSV"), "w", encoding="ascii", newline="") as f, open(
        os.path.join(DATA, "INPUTS.CSV"), "w", encoding="ascii", newline=""
    ) as inputs:
        for title, name, make in EXAMPLES:
            rows = make()
            write(name, len(rows[0]), rows)
            f.write(f"{title},{name}\r\n")
            inputs.write(",".join([name] + [sensor for _, sensor, _ in rows[0]]) + "\r\n")


if __name__ == "__main__":
    main()
