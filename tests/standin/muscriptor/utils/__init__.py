"""Helpers of the stand-in package: audio loading and the beat tracker."""
