#!/usr/bin/env python3
"""Vardello's engine script (placeholder)."""
