#!/usr/bin/env python3
"""Builds the payment codes of tst_vietqr's worked examples apart from the app's encoder.

Only the published layout of the Vietnamese EMV payment code and Python's own Unicode tables
are used, so a mistake in the C++ encoder (or in ICU's use there) shows as a difference.
Run it and compare its lines with the test's table.
"""
import unicodedata


def crc16_ccitt_false(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def field(tag: str, value: str) -> str:
    assert len(value) <= 99
    return f"{tag}{len(value):02d}{value}"


def purpose(text: str) -> str:
    """Printable ASCII as typed, marks dropped, đ/Đ as d/D, anything else "?", 25 at most."""
    out = []
    for ch in unicodedata.normalize("NFD", text):
        if unicodedata.category(ch) == "Mn":
            continue
        ch = {"\u0111": "d", "\u0110": "D"}.get(ch, ch)
        out.append(ch if 0x20 <= ord(ch) <= 0x7E else "?")
        if len(out) == 25:
            break
    return "".join(out)


def payload(bank_bin: str, account: str, amount: int, text: str) -> str:
    beneficiary = field("00", bank_bin) + field("01", account)
    merchant = field("00", "A000000727") + field("01", beneficiary) + field("02", "QRIBFTTA")
    code = field("00", "01") + field("01", "12" if amount else "11") + field("38", merchant)
    code += field("53", "704")
    if amount:
        code += field("54", str(amount))
    code += field("58", "VN")
    if purpose(text):
        code += field("62", field("08", purpose(text)))
    code += "6304"
    return code + f"{crc16_ccitt_false(code.encode('ascii')):04X}"


EXAMPLES = [
    ("970436", "0011001234567", 150000, "Lau nuong"),
    ("970422", "1234567890", 0, ""),
    ("970415", "113366668888", 33334, "rondevo: 34!"),
    ("970422", "1234567890", 250000, "Bill 12/2026"),
    ("970422", "1234567890", 99000, "ABC"),
    ("970407", "19036688001", 120500, "Tiền ăn #3 (Đức & Ánh)"),
    ("970418", "12345678901234", 80000, "Cafe\u0301 s\u01b0\u0306a"),
    ("970416", "123456789", 45000, "Cà phê ☕ 50% off"),
    ("970436", "0011001234567", 70000, "Phở bò\ttái"),
    ("970432", "0987654321", 0, "  hai  khoảng  "),
    ("970436", "0011001234567", 1000, "~{|}`^_[]\\@?>=<;"),
    ("970436", "0011001234567", 1000, "Lẩu nướng Đà Lạt, tối thứ Bảy"),
]

if __name__ == "__main__":
    assert crc16_ccitt_false(b"123456789") == 0x29B1  # the algorithm's check value
    for example in EXAMPLES:
        print(f"{example[3]!r}\n    {payload(*example)}")
