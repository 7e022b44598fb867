"""Fetching the weights from the hub."""


class ModelDownloadError(RuntimeError):
    """The weights repository could not be read (gated or missing); other hub and offline errors
    are other exception types."""
