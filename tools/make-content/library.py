def write_all(root, stages, write):
    pass
